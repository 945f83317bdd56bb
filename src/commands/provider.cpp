#include "commands/provider.hpp"

#include "services/provider/chat_config.hpp"
#include "services/provider/connection_test.hpp"

namespace orvanta::commands {

Result<std::vector<provider::ProviderAccount>> list_provider_accounts(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    return provider::list_provider_accounts(*connection);
}

Result<std::string> save_provider_account(AppState& state, provider::ProviderAccountInput input)
{
    auto sealed = TRY(provider::seal_account_key(state.vault, input));
    auto connection = TRY(lock_db(state.db));
    return provider::save_provider_account(*connection, input, sealed);
}

Result<void> delete_provider_account(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    return provider::delete_provider_account(*connection, id);
}

Result<std::vector<provider::AiModel>> list_ai_models(AppState& state, std::optional<std::string> account_id)
{
    auto connection = TRY(lock_db(state.db));
    return provider::list_ai_models(*connection, account_id);
}

Result<std::string> save_ai_model(AppState& state, provider::AiModelInput input)
{
    auto connection = TRY(lock_db(state.db));
    return provider::save_ai_model(*connection, input);
}

Result<void> delete_ai_model(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    return provider::delete_ai_model(*connection, id);
}

Result<void> set_ai_model_enabled(AppState& state, std::string id, bool enabled)
{
    auto connection = TRY(lock_db(state.db));
    return provider::set_ai_model_enabled(*connection, id, enabled);
}

Result<void> set_default_ai_model(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    return provider::set_default_ai_model(*connection, id);
}

Result<std::optional<provider::AiModel>> default_model_for_kind(AppState& state, std::string kind)
{
    auto connection = TRY(lock_db(state.db));
    return provider::default_model_for_kind(*connection, kind);
}

Result<std::string> test_model_connection(AppState& state, std::string model_id)
{
    auto stored = TRY([&]() -> Result<provider::StoredModelCall> {
        auto connection = TRY(lock_db(state.db));
        return provider::read_tested_model(*connection, model_id);
    }());
    auto config = TRY(provider::open_chat_config(state.vault, stored));
    return provider::test_model_call(stored.model, config);
}

// The tests reach the network and so run on the worker pool.
std::vector<Command> provider_commands()
{
    return {
        command<&list_provider_accounts>("list_provider_accounts"),
        command<&save_provider_account>("save_provider_account", {"input"}),
        command<&delete_provider_account>("delete_provider_account", {"id"}),
        command<&list_ai_models>("list_ai_models", {"accountId"}),
        command<&save_ai_model>("save_ai_model", {"input"}),
        command<&delete_ai_model>("delete_ai_model", {"id"}),
        command<&set_ai_model_enabled>("set_ai_model_enabled", {"id", "enabled"}),
        command<&set_default_ai_model>("set_default_ai_model", {"id"}),
        command<&default_model_for_kind>("get_active_ai_model", {"kind"}),
        command<&test_model_connection>("test_model_connection", {"modelId"}, Mode::Async),
        command<&provider::test_provider_config>("test_provider_config", {"protocol", "endpoint", "apiKey", "model"},
                                                 Mode::Async),
    };
}

}  // namespace orvanta::commands

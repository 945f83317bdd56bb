/*
 * Saving a provider account seals its key with the vault before the account row is written. A
 * model's connection test reads the stored model under the lock, releases it, opens the chat
 * configuration and then calls the model.
 */
#include "commands/provider.hpp"

#include "services/provider/chat_config.hpp"
#include "services/provider/connection_test.hpp"

namespace orvanta::commands {

Result<std::string> save_provider_account(db::Connection& connection, CredentialVault const& vault,
                                          provider::ProviderAccountInput input)
{
    auto sealed = TRY(provider::seal_account_key(vault, input));
    return provider::save_provider_account(connection, input, sealed);
}

Result<std::string> test_model_connection(AppState& state, std::string model_id)
{
    // The lambda owns the lock, so it is released once the model is read and before the network
    // call.
    auto stored = TRY([&]() -> Result<provider::StoredModelCall> {
        auto connection = TRY(lock_db(state.db));
        return provider::read_tested_model(*connection, model_id);
    }());
    auto config = TRY(provider::open_chat_config(state.vault, stored));
    return provider::test_model_call(stored.model, config);
}

}  // namespace orvanta::commands

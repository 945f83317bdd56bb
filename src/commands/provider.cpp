#include "commands/provider.hpp"

#include "services/provider/accounts.hpp"
#include "services/provider/connection_test.hpp"
#include "services/provider/models.hpp"

namespace orvanta::commands {

// The bodies are the service functions themselves; the tests reach the network
// and so run on the worker pool.
std::vector<Command> provider_commands()
{
    using namespace orvanta::provider;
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
        command<&test_provider_config>("test_provider_config", {"protocol", "endpoint", "apiKey", "model"},
                                       Mode::Async),
    };
}

}  // namespace orvanta::commands

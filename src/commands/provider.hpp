#pragma once
// Provider account and model commands of the model settings, with the two
// connection tests that run on the worker pool.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/provider/accounts.hpp"
#include "services/provider/models.hpp"

namespace orvanta::commands {

Result<std::vector<provider::ProviderAccount>> list_provider_accounts(AppState& state);
Result<std::string> save_provider_account(AppState& state, provider::ProviderAccountInput input);
Result<void> delete_provider_account(AppState& state, std::string id);
Result<std::vector<provider::AiModel>> list_ai_models(AppState& state, std::optional<std::string> account_id);
Result<std::string> save_ai_model(AppState& state, provider::AiModelInput input);
Result<void> delete_ai_model(AppState& state, std::string id);
Result<void> set_ai_model_enabled(AppState& state, std::string id, bool enabled);
Result<void> set_default_ai_model(AppState& state, std::string id);
Result<std::optional<provider::AiModel>> default_model_for_kind(AppState& state, std::string kind);
// The stored model is read under the lock; the call itself runs without it.
Result<std::string> test_model_connection(AppState& state, std::string model_id);

std::vector<Command> provider_commands();

}  // namespace orvanta::commands

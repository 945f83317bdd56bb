#pragma once
// Provider command bodies: saving an account seals its key first, and the
// stored model's connection test runs on the worker pool, holding the lock
// only while it reads the model.

#include <string>

#include "commands/command.hpp"
#include "services/provider/accounts.hpp"
#include "services/provider/models.hpp"

namespace orvanta::commands {

Result<std::string> save_provider_account(db::Connection& connection, CredentialVault const& vault,
                                          provider::ProviderAccountInput input);
// The stored model is read under the lock; the call itself runs without it.
Result<std::string> test_model_connection(AppState& state, std::string model_id);

}  // namespace orvanta::commands

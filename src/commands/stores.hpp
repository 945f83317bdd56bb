/*
 * Declares the store command bodies, each taking the shared application state and locking its
 * database itself, and store_commands, which collects them into the command table.
 */
#pragma once
// Store, store group, marketplace and store authorization commands.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/stores.hpp"

namespace orvanta::commands {

Result<std::vector<Store>> list_stores(AppState& state, std::optional<std::string> group_id);
Result<Store> get_store(AppState& state, std::string id);
Result<std::string> create_store(AppState& state, StoreInput input);
Result<void> update_store(AppState& state, std::string id, StoreInput input);
Result<void> delete_store(AppState& state, std::string id);
Result<std::vector<StoreGroup>> list_store_groups(AppState& state);
Result<std::string> create_store_group(AppState& state, StoreGroupInput input);
Result<void> update_store_group(AppState& state, std::string id, StoreGroupInput input);
Result<void> delete_store_group(AppState& state, std::string id);
Result<std::vector<Marketplace>> list_marketplaces(AppState& state);
// Returns the id of the new store; the seller account it creates is written in the same
// transaction.
Result<std::string> add_store_authorization(AppState& state, AddStoreAuthInput input);

std::vector<Command> store_commands();

}  // namespace orvanta::commands

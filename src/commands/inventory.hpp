#pragma once
// Inventory and replenishment commands.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/inventory.hpp"

namespace orvanta::commands {

db::Rows<InventoryItem> list_inventory(db::Connection& connection, std::optional<std::string> store_id);
Result<std::vector<ReplenishmentPlan>> replenishment_plans(AppState& state, std::optional<std::string> store_id);
Result<std::string> upsert_inventory(AppState& state, InventoryItemInput input);

std::vector<Command> inventory_commands();

}  // namespace orvanta::commands

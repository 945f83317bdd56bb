#pragma once
// Inventory command bodies: the plans over the read items and the check of a write.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/inventory.hpp"

namespace orvanta::commands {

Result<std::vector<ReplenishmentPlan>> replenishment_plans(db::Connection& connection,
                                                           std::optional<std::string> store_id);
Result<std::string> upsert_inventory(db::Connection& connection, InventoryItemInput input);

}  // namespace orvanta::commands

#pragma once
// Inventory command bodies: the plans over the read items.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/inventory.hpp"

namespace orvanta::commands {

Result<std::vector<ReplenishmentPlan>> replenishment_plans(db::Connection& connection,
                                                           std::optional<std::string> store_id);

}  // namespace orvanta::commands

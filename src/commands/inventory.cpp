/*
 * Collects the inventory items for the optional store, then builds one replenishment plan per
 * item, in query order.
 */
#include "commands/inventory.hpp"

namespace orvanta::commands {

Result<std::vector<ReplenishmentPlan>> replenishment_plans(db::Connection& connection,
                                                           std::optional<std::string> store_id)
{
    auto items = TRY(query_inventory_items(connection, std::move(store_id)).collect());
    std::vector<ReplenishmentPlan> plans;
    plans.reserve(items.size());
    // Each item is moved into plan_replenishment, so items must not be read afterwards.
    for (auto& item : items) plans.push_back(plan_replenishment(std::move(item)));
    return plans;
}

}  // namespace orvanta::commands

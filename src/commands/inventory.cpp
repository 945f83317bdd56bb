#include "commands/inventory.hpp"

#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

Result<std::vector<ReplenishmentPlan>> replenishment_plans(db::Connection& connection,
                                                           std::optional<std::string> store_id)
{
    auto items = TRY(query_inventory_items(connection, std::move(store_id)).collect());
    std::vector<ReplenishmentPlan> plans;
    plans.reserve(items.size());
    for (auto& item : items) plans.push_back(plan_replenishment(std::move(item)));
    return plans;
}

Result<std::string> upsert_inventory(db::Connection& connection, InventoryItemInput input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.sku))
        return fail(AppError::invalid_input("store_id / sku 不能为空"));
    return upsert_inventory_item(connection, new_uuid(), input);
}

}  // namespace orvanta::commands

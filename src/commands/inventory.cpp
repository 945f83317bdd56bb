#include "commands/inventory.hpp"

#include "random.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

db::Rows<InventoryItem> list_inventory(db::Connection& connection, std::optional<std::string> store_id)
{
    return query_inventory_items(connection, std::move(store_id));
}

Result<std::vector<ReplenishmentPlan>> replenishment_plans(AppState& state, std::optional<std::string> store_id)
{
    auto connection = TRY(lock_db(state.db));
    auto items = TRY(query_inventory_items(*connection, std::move(store_id)).collect());
    std::vector<ReplenishmentPlan> plans;
    plans.reserve(items.size());
    for (auto& item : items) plans.push_back(plan_replenishment(std::move(item)));
    return plans;
}

Result<std::string> upsert_inventory(AppState& state, InventoryItemInput input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.sku))
        return fail(AppError::invalid_input("store_id / sku 不能为空"));
    auto connection = TRY(lock_db(state.db));
    return upsert_inventory_item(*connection, new_uuid(), input);
}

std::vector<Command> inventory_commands()
{
    return {
        command<&list_inventory>("list_inventory", {"storeId"}),
        command<&replenishment_plans>("replenishment_plans", {"storeId"}),
        command<&upsert_inventory>("upsert_inventory", {"input"}),
    };
}

}  // namespace orvanta::commands

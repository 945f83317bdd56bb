#include "services/inventory.hpp"

#include <cmath>

#include "services/store_filter.hpp"
#include "util/saturating.hpp"

namespace orvanta {

namespace {

constexpr std::string_view SELECT_INVENTORY =
    "SELECT id, store_id, sku, asin, available, inbound, reserved, daily_sales, lead_time_days, safety_stock_days, "
    "updated_at FROM inventory_item";

// a + b as a float; a sum beyond the integer range is taken in floats.
double sum_as_float(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return static_cast<double>(a) + static_cast<double>(b);
    return static_cast<double>(sum);
}

}  // namespace

store_filter::ListQuery const INVENTORY_LIST{SELECT_INVENTORY, "sku"};

Result<std::string> upsert_inventory_item(db::Connection& connection, std::string_view id,
                                          InventoryItemInput const& input)
{
    return db::query_one<std::string>(
        connection,
        "INSERT INTO inventory_item (id, store_id, sku, asin, available, inbound, reserved, daily_sales, "
        "lead_time_days, safety_stock_days, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, datetime('now','localtime')) "
        "ON CONFLICT(store_id, sku) DO UPDATE SET asin = excluded.asin, available = excluded.available, "
        "inbound = excluded.inbound, reserved = excluded.reserved, daily_sales = excluded.daily_sales, "
        "lead_time_days = excluded.lead_time_days, safety_stock_days = excluded.safety_stock_days, "
        "updated_at = datetime('now','localtime') RETURNING id",
        {id, input.store_id, input.sku, db::opt(input.asin), input.available, input.inbound, input.reserved,
         input.daily_sales, input.lead_time_days.value_or(DEFAULT_LEAD_TIME_DAYS),
         input.safety_stock_days.value_or(DEFAULT_SAFETY_STOCK_DAYS)},
        db::read_text0);
}

db::Rows<InventoryItem> query_inventory_items(db::Connection& connection, std::optional<std::string> store_id)
{
    return store_filter::rows<InventoryItem>(connection, INVENTORY_LIST, {std::move(store_id), std::nullopt},
                                             read_inventory_item_row);
}

Result<InventoryItem> read_inventory_item_row(db::Row const& row)
{
    return InventoryItem{
        .id = TRY(row.text(0)),
        .store_id = TRY(row.text(1)),
        .sku = TRY(row.text(2)),
        .asin = TRY(row.opt_text(3)),
        .available = TRY(row.integer(4)),
        .inbound = TRY(row.integer(5)),
        .reserved = TRY(row.integer(6)),
        .daily_sales = TRY(row.real(7)),
        .lead_time_days = TRY(row.integer(8)),
        .safety_stock_days = TRY(row.integer(9)),
        .updated_at = TRY(row.text(10)),
    };
}

ReplenishmentPlan plan_replenishment(InventoryItem item)
{
    ReplenishmentPlan plan{std::move(item), std::nullopt, 0, 0, "low"};
    double daily = plan.daily_sales;
    double lead = static_cast<double>(plan.lead_time_days);
    double horizon = sum_as_float(plan.lead_time_days, plan.safety_stock_days);

    if (daily > 0) {
        double cover = static_cast<double>(plan.available) / daily;
        plan.days_of_cover = cover;
        if (cover <= lead) plan.stockout_risk = "high";
        else if (cover <= horizon) plan.stockout_risk = "medium";
    }
    plan.reorder_point = saturating::to_i64(std::ceil(horizon * daily));
    // Exact in 128 bits, then capped at the largest 64-bit figure.
    __int128 shortfall = static_cast<__int128>(plan.reorder_point) - plan.inbound - plan.available;
    plan.suggested_qty = shortfall < 1                 ? 0
                         : shortfall > saturating::MAX ? saturating::MAX
                                                       : static_cast<int64_t>(shortfall);
    return plan;
}

}  // namespace orvanta

/*
 * Stores one inventory row per store and SKU through an upsert whose SQL is built once from the
 * input record's columns. Rows are read back through the shared store filter, ordered by SKU. An
 * item becomes a replenishment plan by comparing days of cover with the lead time and with lead
 * time plus safety stock, then deriving the reorder point and suggested quantity with
 * overflow-guarded arithmetic.
 */
#include "services/inventory.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "database/store_filter.hpp"
#include "util/random.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

std::string const SELECT_INVENTORY = fmt::format("SELECT {} FROM inventory_item", db::select_list<InventoryItem>());

// a + b as a float; a sum beyond the integer range is taken in floats.
double sum_as_float(int64_t a, int64_t b)
{
    int64_t sum = 0;
    // On overflow the wrapped result is discarded, and both operands are converted before adding
    // so the float sum does not wrap.
    if (__builtin_add_overflow(a, b, &sum)) return static_cast<double>(a) + static_cast<double>(b);
    return static_cast<double>(sum);
}

}  // namespace

store_filter::ListQuery const INVENTORY_LIST{SELECT_INVENTORY, "sku"};

Result<std::string> upsert_inventory_item(db::Connection& connection, std::string_view id,
                                          InventoryItemInput const& input)
{
    // ?1 is the id, so the input's columns take placeholders from ?2. On a clash with an existing
    // store and SKU only the other columns are overwritten, and RETURNING gives back the row's
    // kept id.
    static std::string const sql = fmt::format(
        "INSERT INTO inventory_item (id, {}, updated_at) VALUES (?1, {}, datetime('now','localtime')) "
        "ON CONFLICT(store_id, sku) DO UPDATE SET {}, updated_at = datetime('now','localtime') RETURNING id",
        db::insert_columns<InventoryItemInput>(), db::placeholders(db::column_names<InventoryItemInput>().size(), 2),
        db::excluded_assignments<InventoryItemInput>({"store_id", "sku"}));
    InventoryItemInput stored = input;
    // Only an absent value gets the default; an explicit 0 is stored as 0.
    if (!stored.lead_time_days) stored.lead_time_days = DEFAULT_LEAD_TIME_DAYS;
    if (!stored.safety_stock_days) stored.safety_stock_days = DEFAULT_SAFETY_STOCK_DAYS;
    auto params = db::record_params(stored, {id});
    return db::query_one<std::string>(connection, sql, params, db::read_text0);
}

Result<std::string> save_inventory_item(db::Connection& connection, InventoryItemInput const& input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.sku))
        return fail(AppError::invalid_input("store_id / sku 不能为空"));
    return upsert_inventory_item(connection, new_uuid(), input);
}

db::Rows<InventoryItem> query_inventory_items(db::Connection& connection, std::optional<std::string> store_id)
{
    return store_filter::rows<InventoryItem>(connection, INVENTORY_LIST, {std::move(store_id), std::nullopt},
                                             read_inventory_item_row);
}

Result<InventoryItem> read_inventory_item_row(db::Row const& row) { return db::read_record<InventoryItem>(row); }

ReplenishmentPlan plan_replenishment(InventoryItem item)
{
    ReplenishmentPlan plan{std::move(item), std::nullopt, 0, 0, "low"};
    double daily = plan.daily_sales;
    double lead = static_cast<double>(plan.lead_time_days);
    double horizon = sum_as_float(plan.lead_time_days, plan.safety_stock_days);

    if (daily > 0) {
        double cover = static_cast<double>(plan.available) / daily;
        plan.days_of_cover = cover;
        // For example, with lead 30, safety 14 and daily sales 3: available 90 gives cover 30,
        // within the lead, so the risk is high; available 120 gives cover 40, within 44, so
        // medium; above 132 it stays low. With no daily sales, cover stays empty and the risk low.
        if (cover <= lead) plan.stockout_risk = "high";
        else if (cover <= horizon) plan.stockout_risk = "medium";
    }
    plan.reorder_point = saturating::to_i64(std::ceil(horizon * daily));
    // Exact in 128 bits, then capped at the largest 64-bit figure.
    __int128 shortfall = static_cast<__int128>(plan.reorder_point) - plan.inbound - plan.available;
    // With horizon 44 and daily sales 3 the reorder point is 132; inbound 20 and available 100
    // leave 12 to suggest, and a shortfall below 1 suggests 0.
    plan.suggested_qty = shortfall < 1                 ? 0
                         : shortfall > saturating::MAX ? saturating::MAX
                                                       : static_cast<int64_t>(shortfall);
    return plan;
}

}  // namespace orvanta

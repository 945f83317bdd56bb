#pragma once
// The inventory snapshot per store and SKU, and the replenishment plan
// computed from it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "database/store_filter.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta {

struct InventoryItem {
    std::string id;
    std::string store_id;
    std::string sku;
    std::optional<std::string> asin;
    int64_t available = 0;
    int64_t inbound = 0;
    int64_t reserved = 0;
    double daily_sales = 0;
    int64_t lead_time_days = 0;
    int64_t safety_stock_days = 0;
    std::string updated_at;
};

struct InventoryItemInput {
    std::string store_id;
    std::string sku;
    std::optional<std::string> asin;
    int64_t available = 0;
    int64_t inbound = 0;
    int64_t reserved = 0;
    double daily_sales = 0;
    std::optional<int64_t> lead_time_days;     // written as 30 when absent
    std::optional<int64_t> safety_stock_days;  // written as 14 when absent
};

// The item's own keys followed by the computed figures.
struct ReplenishmentPlan : InventoryItem {
    std::optional<double> days_of_cover;
    int64_t reorder_point = 0;
    int64_t suggested_qty = 0;
    std::string stockout_risk;
};

inline constexpr int64_t DEFAULT_LEAD_TIME_DAYS = 30;
inline constexpr int64_t DEFAULT_SAFETY_STOCK_DAYS = 14;

// Writes the item of that store and SKU (a later write replaces every figure
// and keeps the row's id). Answers the id of the written row.
Result<std::string> upsert_inventory_item(db::Connection& connection, std::string_view id,
                                          InventoryItemInput const& input);
// The same under a new id, once the store id and SKU are not blank.
Result<std::string> save_inventory_item(db::Connection& connection, InventoryItemInput const& input);

// The read of the function below, before its filters.
extern store_filter::ListQuery const INVENTORY_LIST;
// Every item, or those of one store, by SKU.
db::Rows<InventoryItem> query_inventory_items(db::Connection& connection, std::optional<std::string> store_id);

Result<InventoryItem> read_inventory_item_row(db::Row const& row);

ReplenishmentPlan plan_replenishment(InventoryItem item);

}  // namespace orvanta

// The keys of an inventory item, for it and for the records that extend it.
#define ORVANTA_INVENTORY_ITEM_FIELDS(T)                                                                               \
    orvanta::ipc::field<T, std::string>("id", &T::id), orvanta::ipc::field<T, std::string>("storeId", &T::store_id),   \
        orvanta::ipc::field<T, std::string>("sku", &T::sku),                                                           \
        orvanta::ipc::field<T, std::optional<std::string>>("asin", &T::asin),                                          \
        orvanta::ipc::field<T, int64_t>("available", &T::available),                                                   \
        orvanta::ipc::field<T, int64_t>("inbound", &T::inbound),                                                       \
        orvanta::ipc::field<T, int64_t>("reserved", &T::reserved),                                                     \
        orvanta::ipc::field<T, double>("dailySales", &T::daily_sales),                                                 \
        orvanta::ipc::field<T, int64_t>("leadTimeDays", &T::lead_time_days),                                           \
        orvanta::ipc::field<T, int64_t>("safetyStockDays", &T::safety_stock_days),                                     \
        orvanta::ipc::field<T, std::string>("updatedAt", &T::updated_at)

ORVANTA_RECORD(orvanta::InventoryItem, ORVANTA_INVENTORY_ITEM_FIELDS(orvanta::InventoryItem));

ORVANTA_RECORD(orvanta::ReplenishmentPlan, ORVANTA_INVENTORY_ITEM_FIELDS(orvanta::ReplenishmentPlan),
               orvanta::ipc::field("daysOfCover", &orvanta::ReplenishmentPlan::days_of_cover),
               orvanta::ipc::field("reorderPoint", &orvanta::ReplenishmentPlan::reorder_point),
               orvanta::ipc::field("suggestedQty", &orvanta::ReplenishmentPlan::suggested_qty),
               orvanta::ipc::field("stockoutRisk", &orvanta::ReplenishmentPlan::stockout_risk));

ORVANTA_RECORD(orvanta::InventoryItemInput, orvanta::ipc::field("storeId", &orvanta::InventoryItemInput::store_id),
               orvanta::ipc::field("sku", &orvanta::InventoryItemInput::sku),
               orvanta::ipc::field("asin", &orvanta::InventoryItemInput::asin),
               orvanta::ipc::defaulted("available", &orvanta::InventoryItemInput::available),
               orvanta::ipc::defaulted("inbound", &orvanta::InventoryItemInput::inbound),
               orvanta::ipc::defaulted("reserved", &orvanta::InventoryItemInput::reserved),
               orvanta::ipc::defaulted("dailySales", &orvanta::InventoryItemInput::daily_sales),
               orvanta::ipc::field("leadTimeDays", &orvanta::InventoryItemInput::lead_time_days),
               orvanta::ipc::field("safetyStockDays", &orvanta::InventoryItemInput::safety_stock_days));

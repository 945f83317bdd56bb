/*
 * Tests the inventory commands against the fixed-today application: upsert_inventory writes one
 * row per store and SKU, list_inventory reads the rows back, and replenishment_plans returns each
 * item with four derived figures. Every test goes through the dispatcher helpers. Some rows are
 * then altered with direct SQL to reach values that command input does not carry.
 */
#include <gtest/gtest.h>

#include "services/fixed_today_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

class Inventory : public FixedTodayFixture {
protected:
    // Returns the id the command answers with; a second upsert of the same store and SKU answers
    // the same id.
    std::string upsert(Json input) { return ok("upsert_inventory", {{"input", std::move(input)}}).get<std::string>(); }
    // Scans the full, unfiltered plan list and yields null when no plan carries the SKU.
    Json plan_of(std::string const& sku)
    {
        for (auto const& plan : ok("replenishment_plans"))
            if (plan["sku"] == sku) return plan;
        return nullptr;
    }
};

TEST_F(Inventory, UpsertKeepsTheRowAndWritesDefaults)
{
    auto id = upsert({{"storeId", "s"},
                      {"sku", "A"},
                      {"asin", "B01"},
                      {"available", 5},
                      {"inbound", 6},
                      {"reserved", 7},
                      {"dailySales", 1.5},
                      {"leadTimeDays", 10},
                      {"safetyStockDays", 3}});
    // Back-dates the row so the next upsert must visibly rewrite updated_at.
    sql("UPDATE inventory_item SET updated_at='2000-01-01 00:00:00'");
    // Fields left out of a re-upsert are not kept from the first write: the expected row below
    // shows them back at their defaults, which are no ASIN, zero inbound and reserved, 30 lead
    // days and 14 safety days.
    auto again = upsert({{"storeId", "s"}, {"sku", "A"}, {"available", 9}});
    EXPECT_EQ(again, id);
    auto items = ok("list_inventory");
    ASSERT_EQ(items.size(), 1u);
    auto item = items[0];
    auto updated = item["updatedAt"].get<std::string>();
    EXPECT_NE(updated, "2000-01-01 00:00:00");
    EXPECT_EQ(item.dump(), Json({{"id", id},
                                 {"storeId", "s"},
                                 {"sku", "A"},
                                 {"asin", nullptr},
                                 {"available", 9},
                                 {"inbound", 0},
                                 {"reserved", 0},
                                 {"dailySales", 0.0},
                                 {"leadTimeDays", 30},
                                 {"safetyStockDays", 14},
                                 {"updatedAt", updated}})
                               .dump());

    // An explicit zero lead time is stored as given, while a null safety figure falls back to 14
    // like an omitted one.
    upsert({{"storeId", "s"}, {"sku", "Z"}, {"leadTimeDays", 0}, {"safetyStockDays", nullptr}});
    upsert({{"storeId", "t"}, {"sku", "M"}});
    auto s = ok("list_inventory", {{"storeId", "s"}});
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1]["leadTimeDays"], 0);
    EXPECT_EQ(s[1]["safetyStockDays"], 14);
    // An empty store filter matches no row rather than meaning all stores.
    EXPECT_EQ(ok("list_inventory", {{"storeId", ""}}), Json::array());
    // Of the three rows, M sits second between the two store "s" items, so the unfiltered list is
    // not grouped by store.
    EXPECT_EQ(ok("list_inventory")[1]["sku"], "M");

    // A store or SKU made only of whitespace, a newline included, is refused with the same
    // message.
    auto blank = payload("INVALID_INPUT", "参数无效: store_id / sku 不能为空");
    EXPECT_EQ(err("upsert_inventory", {{"input", {{"storeId", "s"}, {"sku", " "}}}}), blank);
    EXPECT_EQ(err("upsert_inventory", {{"input", {{"storeId", "\n"}, {"sku", "A"}}}}), blank);
    // Type errors are caught while the input is decoded: a null count, fractional days and a
    // positional array of 8 where 9 fields are expected are all refused this way.
    EXPECT_EQ(err("upsert_inventory", {{"input", {{"storeId", "s"}, {"sku", "A"}, {"available", nullptr}}}}),
              Json("invalid args `input` for command `upsert_inventory`: invalid type: null, expected i64"));
    EXPECT_EQ(err("upsert_inventory", {{"input", {{"storeId", "s"}, {"sku", "A"}, {"leadTimeDays", 2.5}}}}),
              Json("invalid args `input` for command `upsert_inventory`: invalid type: floating point `2.5`, "
                   "expected i64"));
    EXPECT_EQ(err("upsert_inventory", {{"input", Json::array({"s", "A", nullptr, 1, 2, 3, 0.5, nullptr})}}),
              Json("invalid args `input` for command `upsert_inventory`: invalid length 8, expected struct "
                   "InventoryItemInput with 9 elements"));
    // Only A, Z and M exist, so none of the refused upserts wrote a row.
    EXPECT_EQ(count("inventory_item"), 3);
}

TEST_F(Inventory, ReplenishmentFigures)
{
    struct Case {
        std::string sku;
        int64_t available;
        int64_t inbound;
        double daily;
        Json lead;
        Json safety;
        Json cover;
        int64_t reorder;
        int64_t suggested;
        std::string risk;
    };
    // For "high", cover = available / daily = 50 / 2 = 25.0, with inbound not counted; reorder
    // point = daily × (lead + safety) = 2 × 44 = 88; suggested = 88 − (50 + 20) = 18; risk is high
    // because the cover is below the 30-day lead. Cover equal to the lead is still high, cover
    // equal to the 44-day horizon is medium, and 1.01 × 44 = 44.44 rounds up to 45. Zero or
    // negative sales give null cover, low risk and a suggestion floored at 0.
    for (auto const& c : std::vector<Case>{
             {"high", 50, 20, 2, 30, 14, 25.0, 88, 18, "high"},
             {"medium", 70, 20, 2, 30, 14, 35.0, 88, 0, "medium"},
             {"low", 100, 20, 2, 30, 14, 50.0, 88, 0, "low"},
             {"at-lead", 60, 0, 2, 30, 14, 30.0, 88, 28, "high"},
             {"at-horizon", 88, 0, 2, 30, 14, 44.0, 88, 0, "medium"},
             {"fraction", 0, 0, 1.01, 30, 14, 0.0, 45, 45, "high"},
             {"defaults", 10, 0, 1, nullptr, nullptr, 10.0, 44, 34, "high"},
             {"no-sales", 5, 0, 0, 30, 14, nullptr, 0, 0, "low"},
             {"returns-only", 5, 0, -1, 30, 14, nullptr, -44, 0, "low"},
             {"negative-stock", -10, -5, 0, 30, 14, nullptr, 0, 15, "low"},
         }) {
        SCOPED_TRACE(c.sku);
        // Reserved is set far above stock in every case, and the expected figures show it plays no
        // part.
        upsert({{"storeId", "s"},
                {"sku", c.sku},
                {"available", c.available},
                {"inbound", c.inbound},
                {"reserved", 999},
                {"dailySales", c.daily},
                {"leadTimeDays", c.lead},
                {"safetyStockDays", c.safety}});
        auto plan = plan_of(c.sku);
        EXPECT_EQ(plan["daysOfCover"], c.cover);
        EXPECT_EQ(plan["reorderPoint"], c.reorder);
        EXPECT_EQ(plan["suggestedQty"], c.suggested);
        EXPECT_EQ(plan["stockoutRisk"], c.risk);
    }
    // A plan is the stored item followed by the four derived fields, in this key order.
    auto plan = plan_of("high");
    std::vector<std::string> keys;
    for (auto it = plan.begin(); it != plan.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "storeId", "sku", "asin", "available", "inbound", "reserved",
                                              "dailySales", "leadTimeDays", "safetyStockDays", "updatedAt",
                                              "daysOfCover", "reorderPoint", "suggestedQty", "stockoutRisk"}));
    // An unknown store filter yields an empty array, not an error.
    EXPECT_EQ(ok("replenishment_plans", {{"storeId", "none"}}), Json::array());
}

TEST_F(Inventory, ReplenishmentSaturatesOnHugeAndUndefinedFigures)
{
    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
    struct Case {
        std::string sku;
        int64_t available;
        int64_t inbound;
        double daily;
        int64_t lead;
        int64_t safety;
        int64_t reorder;
        int64_t suggested;
    };
    // Reorder point and suggestion are clamped to the int64 range. In "offset" the reorder point
    // is MAX × 1 = MAX and stock is MAX − 5, so the suggestion is exactly 5. In "deep-inbound"
    // stock is MIN + MIN, below the int64 range, yet 1 minus that is worked out exactly and only
    // then capped at MAX.
    for (auto const& c : std::vector<Case>{
             // lead + safety beyond the integer range is taken as a float sum
             {"wide-horizon", 0, 0, 1, MAX, MAX, MAX, MAX},
             {"low-horizon", 0, 0, 1, MIN, MIN, MIN, 0},
             {"huge-demand", 0, 0, 1e300, 30, 14, MAX, MAX},
             {"huge-negative", 0, 0, -1e300, 30, 14, MIN, 0},
             // the shortfall is exact before it is capped
             {"deep-inbound", MIN, MIN, 1, 1, 0, 1, MAX},
             {"offset", -5, MAX, 1, MAX, 0, MAX, 5},
         }) {
        SCOPED_TRACE(c.sku);
        upsert({{"storeId", "s"},
                {"sku", c.sku},
                {"available", c.available},
                {"inbound", c.inbound},
                {"dailySales", c.daily},
                {"leadTimeDays", c.lead},
                {"safetyStockDays", c.safety}});
        auto plan = plan_of(c.sku);
        EXPECT_EQ(plan["reorderPoint"], c.reorder);
        EXPECT_EQ(plan["suggestedQty"], c.suggested);
    }

    // Infinite demand over a zero horizon is not a number: the reorder point is 0.
    upsert({{"storeId", "s"},
            {"sku", "nan"},
            {"available", 3},
            {"dailySales", 1},
            {"leadTimeDays", 0},
            {"safetyStockDays", 0}});
    // Sets the daily rate to infinity directly in the table.
    sql("UPDATE inventory_item SET daily_sales=9e999 WHERE sku='nan'");
    auto plan = plan_of("nan");
    // Cover is 3 / infinity = 0.0, hence high risk, while infinity × 0 days is not a number and
    // both integer figures come out as 0.
    EXPECT_EQ(plan["daysOfCover"], Json(0.0));
    EXPECT_EQ(plan["stockoutRisk"], "high");
    EXPECT_EQ(plan["reorderPoint"], 0);
    EXPECT_EQ(plan["suggestedQty"], 0);

    // A fractional stock value in the row makes the whole plan query fail with DATABASE_ERROR
    // instead of skipping that row.
    sql("UPDATE inventory_item SET available=1.5 WHERE sku='nan'");
    EXPECT_EQ(err("replenishment_plans")["code"], "DATABASE_ERROR");
}

}  // namespace
}  // namespace orvanta::test

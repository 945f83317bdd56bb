/*
 * Tests the return-record commands. upsert_return merges on its key and answers the stored id, and
 * list_returns reads the rows back. return_stats groups the rows by SKU into totals, a return rate
 * and an abnormal flag judged against a threshold. The last test calls the service functions
 * directly on the fixture's connection. It checks that query_return_stats matches, field for
 * field, what compute_return_stats derives from the rows query_return_records lists.
 */
#include <gtest/gtest.h>

#include <fmt/core.h>

#include "services/fixed_today_fixture.hpp"
#include "services/returns.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

class Returns : public FixedTodayFixture {
protected:
    // Answers the id of the row the merge wrote.
    std::string upsert_return(Json input)
    {
        return ok("upsert_return", {{"input", std::move(input)}}).get<std::string>();
    }
};

TEST_F(Returns, UpsertMergesOnItsKeyAndAnswersTheStoredId)
{
    Json base = {
        {"storeId", "s"},       {"sku", "A"},    {"asin", "B01"},   {"reason", "defective"}, {"quantity", 3},
        {"refundAmount", 30.5}, {"sellable", 1}, {"unsellable", 2}, {"unitsSold", 50},       {"reportDate", "2026-06"}};
    auto first = upsert_return(base);
    // Same store, SKU, reason and report date, but without an asin. It still merges into the first
    // row, so asin is not part of the key.
    auto second = upsert_return(
        {{"storeId", "s"}, {"sku", "A"}, {"reason", "defective"}, {"quantity", 5}, {"reportDate", "2026-06"}});
    EXPECT_EQ(second, first);
    auto rows = ok("list_returns", {{"storeId", "s"}});
    ASSERT_EQ(rows.size(), 1u);
    // Compared as dumps, so key order and number types count. The fields left out of the second
    // write came back as null or zero, not as the first write's values.
    EXPECT_EQ(rows[0].dump(), Json({{"id", first},
                                    {"storeId", "s"},
                                    {"sku", "A"},
                                    {"asin", nullptr},
                                    {"reason", "defective"},
                                    {"quantity", 5},
                                    {"refundAmount", 0.0},
                                    {"sellable", 0},
                                    {"unsellable", 0},
                                    {"unitsSold", 0},
                                    {"reportDate", "2026-06"}})
                                  .dump());

    // NULL in the key never merges.
    upsert_return({{"storeId", "s"}, {"reason", "defective"}});
    // Both rows have no SKU, so they do not merge with each other: two new rows, three in all.
    upsert_return({{"storeId", "s"}, {"reason", "defective"}});
    EXPECT_EQ(count("return_record"), 3);
    EXPECT_EQ(ok("list_returns")[0]["sku"], Json(nullptr));

    // An em space alone counts as a blank store id.
    EXPECT_EQ(err("upsert_return", {{"input", {{"storeId", "\u2003"}}}}),
              payload("INVALID_INPUT", "参数无效: store_id 不能为空"));
    EXPECT_EQ(
        err("upsert_return", {{"input", {{"storeId", "s"}, {"quantity", 1.5}}}}),
        Json("invalid args `input` for command `upsert_return`: invalid type: floating point `1.5`, expected i64"));
    // A JSON array is decoded positionally and must supply all ten fields.
    EXPECT_EQ(err("upsert_return", {{"input", Json::array({"s"})}}),
              Json("invalid args `input` for command `upsert_return`: invalid length 1, expected struct "
                   "ReturnRecordInput with 10 elements"));
}

TEST_F(Returns, StatsGroupRateAndSort)
{
    auto add = [&](Json sku, int64_t quantity, int64_t units_sold, std::string reason, Json asin = nullptr) {
        upsert_return({{"storeId", "s"},
                       {"sku", sku},
                       {"asin", asin},
                       {"reason", reason},
                       {"quantity", quantity},
                       {"refundAmount", 1.5},
                       {"sellable", 1},
                       {"unsellable", quantity - 1},
                       {"unitsSold", units_sold}});
    };
    add("EDGE", 8, 100, "r1");  // 0.08: equal to the threshold, not abnormal
    add("OVER", 9, 100, "r1");  // 0.09
    add("TWO", 6, 100, "r1");   // two rows: units sold is the larger one, 120
    add("TWO", 6, 120, "r2", "B2");
    add("ZERO", 4, 0, "r1");         // no units sold: no rate
    add(nullptr, 2, 0, "r1", "BU");  // no SKU
    add("UNKNOWN", 1, 0, "r2");      // joins the rows without a SKU
    add("AAA", 0, 10, "r1");         // rate 0, sorts with the unknown rates by SKU

    auto stats = ok("return_stats", {{"storeId", "s"}});
    std::vector<std::string> order;
    for (auto const& entry : stats) order.push_back(entry["sku"]);
    EXPECT_EQ(order, (std::vector<std::string>{"TWO", "OVER", "EDGE", "AAA", "UNKNOWN", "ZERO"}));

    // TWO sums 6 + 6 quantity, 2 × 1.5 refund, 1 + 1 sellable and 5 + 5 unsellable, and takes the
    // larger units sold, 120. Its rate is 12 / 120 = 0.1, above the default threshold, and its
    // asin comes from the row that has one.
    EXPECT_EQ(stats[0].dump(), Json({{"sku", "TWO"},
                                     {"asin", "B2"},
                                     {"totalQuantity", 12},
                                     {"refundLoss", 3.0},
                                     {"sellable", 2},
                                     {"unsellable", 10},
                                     {"unitsSold", 120},
                                     {"returnRate", 0.1},
                                     {"isAbnormal", true}})
                                   .dump());
    EXPECT_EQ(stats[1]["isAbnormal"], Json(true));
    EXPECT_EQ(stats[2]["returnRate"], Json(0.08));
    EXPECT_EQ(stats[2]["isAbnormal"], Json(false));
    // UNKNOWN's 1 plus the 2 from the row without a SKU give 3, and the group takes that row's
    // asin.
    EXPECT_EQ(stats[4]["totalQuantity"], 3);
    EXPECT_EQ(stats[4]["asin"], "BU");
    EXPECT_EQ(stats[5]["returnRate"], Json(nullptr));
    EXPECT_EQ(stats[5]["isAbnormal"], Json(false));

    // A null threshold is still sent, since a null Json is not discarded; the flags it yields
    // equal the default's.
    auto flags = [&](Json threshold) {
        std::vector<bool> abnormal;
        Json args = {{"storeId", "s"}};
        if (!threshold.is_discarded()) args["threshold"] = threshold;
        for (auto const& entry : ok("return_stats", args)) abnormal.push_back(entry["isAbnormal"].get<bool>());
        return abnormal;
    };
    EXPECT_EQ(flags(nullptr), (std::vector<bool>{true, true, false, false, false, false}));
    // With a threshold of 0, EDGE turns abnormal while AAA's rate of exactly 0 does not, so the
    // comparison is strictly greater.
    EXPECT_EQ(flags(0), (std::vector<bool>{true, true, true, false, false, false}));
    // At 0.095 only TWO's rate of 0.1 lies above the threshold.
    EXPECT_EQ(flags(0.095), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(ok("return_stats", {{"storeId", "other"}}), Json::array());
}

TEST_F(Returns, StatsSumsStopAtTheIntegerRange)
{
    // The two INT64_MAX quantities would overflow when added; the total stays at INT64_MAX.
    upsert_return({{"storeId", "s"}, {"sku", "BIG"}, {"reason", "a"}, {"quantity", INT64_MAX}, {"unitsSold", 1}});
    upsert_return({{"storeId", "s"}, {"sku", "BIG"}, {"reason", "b"}, {"quantity", INT64_MAX}, {"unitsSold", 1}});
    auto stats = ok("return_stats");
    EXPECT_EQ(stats[0]["totalQuantity"], INT64_MAX);
    EXPECT_EQ(stats[0]["isAbnormal"], Json(true));
}

// The statistics read only the figures, off an index in its own order; they
// must still come out as the same sums over the rows in list order.
TEST_F(Returns, StatsMatchTheStatisticsOfTheListedRows)
{
    auto& db = connection();
    for (int i = 0; i < 60; ++i) {
        // Refunds whose double sum depends on the order of addition, quantities
        // that pass the integer range and come back, the first ASIN of a SKU
        // written late, rows without a SKU and rows named "UNKNOWN".
        double refunds[] = {1e16, 1.0, -1e16, 0.1, 1.0, 0.2, -0.3};
        int64_t quantities[] = {INT64_MAX, 5, -7, INT64_MIN, 3};
        std::optional<std::string> sku;
        // Every sixth row has no SKU, the next is UNKNOWN, and the rest fall into K0 to K3. For
        // example, i = 2 gives K2 and i = 3 gives K1.
        if (i % 6 == 1) sku = "UNKNOWN";
        else if (i % 6 != 0) sku = fmt::format("K{}", (i * 7) % 4);
        ReturnRecordInput input{
            .store_id = i % 3 == 0 ? "s1" : "s2",
            .sku = sku,
            .asin = i % 5 == 4 ? std::optional<std::string>{fmt::format("B{}", i)} : std::nullopt,
            .reason = fmt::format("r{}", i),
            .quantity = quantities[i % 5],
            .refund_amount = refunds[i % 7],
            .sellable = quantities[(i + 1) % 5],
            .unsellable = quantities[(i + 2) % 5],
            .units_sold = i % 4 == 0 ? 0 : i,
            .report_date = std::nullopt,
        };
        // 13 is coprime with 60, so the ids cover id-00 to id-59 once each but out of insertion
        // order: i = 1 writes id-13, and i = 5 writes id-05.
        upsert_return_record(db, fmt::format("id-{:02}", (i * 13) % 60), input).value();
    }
    // Checked once over all stores and once filtered to s2.
    for (std::optional<std::string> store : {std::optional<std::string>{}, std::optional<std::string>{"s2"}}) {
        auto listed = compute_return_stats(query_return_records(db, store).collect().value(), 0.5);
        auto read = query_return_stats(db, store, 0.5).value();
        // Doubles are printed in hex, so the two paths must agree bit for bit, not just
        // approximately.
        auto fields = [](std::vector<ReturnStats> const& stats) {
            std::vector<std::string> lines;
            lines.reserve(stats.size());
            for (auto const& e : stats)
                lines.push_back(fmt::format("{} {} {} {:a} {} {} {} {} {}", e.sku, e.asin.value_or("-"),
                                            e.total_quantity, e.refund_loss, e.sellable, e.unsellable, e.units_sold,
                                            e.return_rate ? fmt::format("{:a}", *e.return_rate) : "-", e.is_abnormal));
            return lines;
        };
        EXPECT_EQ(fields(read), fields(listed)) << store.value_or("all");
        // The dispatcher's return_stats command must yield the same number of groups.
        EXPECT_EQ(read.size(), ok("return_stats", {{"storeId", store ? Json(*store) : Json(nullptr)}}).size());
    }
}

}  // namespace
}  // namespace orvanta::test

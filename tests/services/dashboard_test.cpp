/*
 * Tests the dashboard summary, the per-store overview and sync freshness against a database filled
 * through StoreFixture helpers. The settle helper writes settlement rows with direct SQL, so
 * totals are checked without any settlement command. The summary and overview are read through
 * `ok`, the same command path the application uses. The cases cover an empty database, store
 * counts across paused, oddly cased and deleted stores, settlement totals that include store ids
 * with no store row, and how freshness picks a job's row.
 */
#include <gtest/gtest.h>

#include "services/profit.hpp"
#include "services/store_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

class Dashboard : public StoreFixture {
protected:
    // Inserts one USD settlement row for `store_id`, which need not name an existing store.
    // `amount` may be negative. The fresh uuid fills both `id` and `natural_key` through the
    // repeated `?1`, so repeated calls never collide. `.value()` makes a failed insert surface in
    // the test instead of passing silently.
    void settle(std::string_view store_id, double amount)
    {
        db::execute(
            connection(),
            "INSERT INTO settlement (id, store_id, natural_key, amount, currency) VALUES (?1, ?2, ?1, ?3, 'USD')",
            {new_uuid(), store_id, amount})
            .value();
    }
};

TEST_F(Dashboard, EmptyDatabase)
{
    // Compared as dumped text, so key order and the `0.0` spelling of the money fields are part of
    // the contract, and `dataPending` is true while no settlement exists.
    EXPECT_EQ(ok("dashboard_summary").dump(),
              R"({"storeCount":0,"marketplaceCount":0,"groupCount":0,"abnormalCount":0,"gmv":0.0,"netProfit":0.0,)"
              R"("adSpend":0.0,"avgAcos":0.0,"alertCount":0,"dataPending":true})");
    // With no stores the overview is an empty array, not null.
    EXPECT_EQ(ok("store_overview"), Json::array());
}

TEST_F(Dashboard, CountsAndSettlementTotals)
{
    auto seller = add_seller("s");
    auto group = ok("create_store_group", {{"input", {{"name", "g1"}}}}).get<std::string>();
    auto in_group = store_input(seller, US, "a");
    in_group["groupId"] = group;
    in_group["sortOrder"] = 1;
    auto a = ok("create_store", {{"input", in_group}}).get<std::string>();
    auto paused = store_input(seller, US, "b");
    paused["status"] = "paused";
    paused["sortOrder"] = 2;
    auto b = ok("create_store", {{"input", paused}}).get<std::string>();
    auto capital = store_input(seller, DE, "c");
    // Store `a` reports status "active", so the abnormal count of 2 below comes from `b`
    // ("paused") and this "Active": status matching is case-sensitive.
    capital["status"] = "Active";
    capital["sortOrder"] = 3;
    auto c = ok("create_store", {{"input", capital}}).get<std::string>();
    // Created and then deleted: it is missing from storeCount and from the overview, but its
    // settlement still counts in gmv below.
    auto deleted = add_store(seller, US, "gone");
    ok("delete_store", {{"id", deleted}});

    auto summary = ok("dashboard_summary");
    EXPECT_EQ(summary["storeCount"], 3);
    // Two marketplaces: the US for `a` and `b`, and DE for `c`.
    EXPECT_EQ(summary["marketplaceCount"], 2);
    EXPECT_EQ(summary["groupCount"], 1);
    EXPECT_EQ(summary["abnormalCount"], 2);
    EXPECT_EQ(summary["gmv"], 0.0);
    EXPECT_EQ(summary["dataPending"], true);

    settle(a, 60);
    settle(a, 40);
    settle(b, -30);
    settle("no-such-store", 50);
    settle(deleted, 7);
    summary = ok("dashboard_summary");
    // 60 + 40 - 30 + 50 + 7 = 157: gmv counts every settlement row, including those for an unknown
    // id and for the deleted store.
    EXPECT_EQ(summary["gmv"], 157.0);
    // One settlement row is enough to clear `dataPending`.
    EXPECT_EQ(summary["dataPending"], false);

    auto overview = ok("store_overview");
    // Rows follow sortOrder 1, 2, 3, so the order is a, b, c, and the deleted store and
    // "no-such-store" have no row.
    ASSERT_EQ(overview.size(), 3u);
    EXPECT_EQ(overview[0].dump(), Json({{"storeId", a},
                                        {"displayName", "a"},
                                        {"countryCode", "US"},
                                        {"marketplaceName", "美国"},
                                        {"groupName", "g1"},
                                        {"status", "active"},
                                        {"settlementTotal", 100.0},
                                        {"netProfit", 0.0},
                                        {"acos", 0.0}})
                                      .dump());
    EXPECT_EQ(overview[1]["storeId"], b);
    EXPECT_EQ(overview[1]["settlementTotal"], -30.0);
    EXPECT_EQ(overview[2]["storeId"], c);
    // A store without a group reports a null groupName, and one without settlements reports 0.0,
    // not null.
    EXPECT_EQ(overview[2]["groupName"], nullptr);
    EXPECT_EQ(overview[2]["settlementTotal"], 0.0);
}

TEST_F(Dashboard, SyncFreshness)
{
    EXPECT_EQ(ok("get_sync_freshness", {{"jobType", "orders"}}).dump(),
              R"({"jobType":"orders","status":"never","lastRunAt":null,"windowStart":null,"windowEnd":null,)"
              R"("lastError":null,"attempts":0})");
    // Job rows are written directly. "orders" has an older failed run and a newer successful one,
    // and "ads" must not leak into the "orders" answer.
    db::execute_batch(connection(),
                      "INSERT INTO sync_job (id, job_type, status, attempts, last_error, last_run_at, updated_at) "
                      "VALUES ('1', 'orders', 'failed', 3, 'boom', '2024-01-01 10:00:00', '2024-01-01 10:00:00'), "
                      "('2', 'orders', 'success', 1, NULL, '2024-01-02 10:00:00', '2024-01-02 10:00:00'), "
                      "('3', 'ads', 'running', 0, NULL, NULL, '2024-01-03 10:00:00')")
        .value();
    // The newer success row wins, so the older row's attempts (3) and error ("boom") are not
    // reported.
    EXPECT_EQ(ok("get_sync_freshness", {{"jobType", "orders"}}).dump(),
              R"({"jobType":"orders","status":"success","lastRunAt":"2024-01-02 10:00:00","windowStart":null,)"
              R"("windowEnd":null,"lastError":null,"attempts":1})");
    // Job types match exactly, so "Orders" finds nothing and reports "never".
    EXPECT_EQ(ok("get_sync_freshness", {{"jobType", "Orders"}})["status"], "never");
    // A missing `jobType` fails argument checking, and the error is a plain string naming both the
    // argument and the command.
    EXPECT_EQ(err("get_sync_freshness"),
              Json("invalid args `jobType` for command `get_sync_freshness`: command get_sync_freshness missing "
                   "required key jobType"));
}

// A store's total adds its amounts in the order they were written, whatever
// order the index that serves the read keeps them in.
TEST_F(Dashboard, SettlementTotalsAddAmountsInTheOrderWritten)
{
    auto seller = add_seller("Seller");
    auto store = add_store(seller, US, "One");
    // In written order, 1e16 + 1.0 rounds back to 1e16 (doubles near 1e16 are 2 apart), -1e16
    // brings it to 0, and then 1.0, 0.1 and 0.2 give 1.3.
    for (double amount : {1e16, 1.0, -1e16, 1.0, 0.1, 0.2}) settle(store, amount);
    // "unlisted" has no store row, but it still gets its own total.
    for (double amount : {0.1, 0.2, 0.3}) settle("unlisted", amount);
    double expected = 0;
    for (double amount : {1e16, 1.0, -1e16, 1.0, 0.1, 0.2}) expected += amount;
    // Summed in written order, this is 0.6000000000000001, not 0.6.
    double unlisted = (0.1 + 0.2) + 0.3;
    ASSERT_EQ(expected, 1.3);  // added up by size they would give 0

    // Keyed by store id, and an id with no store row still gets an entry.
    auto totals = settlement_totals_by_store(connection()).value();
    EXPECT_EQ(totals, (SettlementTotals{{store, expected}, {"unlisted", unlisted}}));
    EXPECT_EQ(ok("store_overview")[0]["settlementTotal"], Json(expected));
    // gmv must equal the two per-store totals added together, exactly.
    EXPECT_EQ(ok("dashboard_summary")["gmv"], Json(expected + unlisted));
}

}  // namespace
}  // namespace orvanta::test

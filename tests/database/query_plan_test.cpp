// The reads behind the lists and summaries, checked by their query plans
// (no business table read whole, no sort into a temporary tree), and the lists
// checked to answer their rows, ties included, in the same order with the
// query indexes as without them.

#include "database/query_indexes.hpp"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/db.hpp"
#include "database/schema.hpp"
#include "services/ads.hpp"
#include "services/alerts.hpp"
#include "services/claims.hpp"
#include "services/customer.hpp"
#include "services/inventory.hpp"
#include "services/listing/draft.hpp"
#include "services/products.hpp"
#include "services/profit.hpp"
#include "services/research.hpp"
#include "services/returns.hpp"
#include "services/stores.hpp"
#include "services/tax.hpp"
#include "support/succeeded.hpp"
#include "support/temp_dir.hpp"

namespace orvanta {
namespace {

using ::testing::IsEmpty;

// Tables whose rows grow with the stores' business.
std::set<std::string> const BUSINESS_TABLES = {
    "product",      "ad_search_term", "ad_change_plan",      "monitor_alert",
    "alert_case",   "inventory_item", "reimbursement_claim", "return_record",
    "tax_record",   "listing_draft",  "keyword_research",    "product_candidate",
    "review_alert", "buyer_message",  "product_cost",        "settlement",
};

// Decides how plan_faults judges a full scan of a business table. A OneStore read fails on any
// such scan. An AllStores read fails only when the scan does not go through a covering index.
enum class Reach {
    OneStore,   // only the rows of one store may be visited
    AllStores,  // every row may be visited, but through a covering index only
};

// One checked statement: a name that labels failures, its SQL and the parameters bound when it is
// planned, and how much of a table it may touch.
struct Read {
    std::string name;
    std::string sql;
    std::vector<db::Param> params;
    Reach reach;
};

// Opens a database at the path and runs the migrations. It adds the query indexes only when asked,
// so the same schema can be compared with and without them.
std::unique_ptr<db::Connection> open_database(std::filesystem::path const& path, bool with_query_indexes)
{
    auto connection = test::value_of(db::open(path));
    EXPECT_TRUE(schema::run_migrations(*connection).has_value());
    if (with_query_indexes) {
        EXPECT_TRUE(schema::ensure_query_indexes(*connection).has_value());
    }
    return connection;
}

// Builds the statement with store_filter::build, so the plan checked is the one the list itself
// runs. Every list read is held to one store.
Read list_read(std::string name, store_filter::ListQuery const& query, store_filter::Filters const& filters)
{
    auto statement = store_filter::build(query, filters);
    return Read{std::move(name), std::move(statement.sql), std::move(statement.params), Reach::OneStore};
}

// Collects every read whose plan is checked, each bound to store-1 where it takes a store. Lists
// that take a status appear a second time with one.
std::vector<Read> checked_reads()
{
    std::optional<std::string> const store = "store-1";
    std::vector<Read> reads = {
        list_read("list_products", PRODUCT_LIST, {store, std::nullopt}),
        list_read("list_inventory, replenishment_plans", INVENTORY_LIST, {store, std::nullopt}),
        list_read("list_tax, tax_summary", TAX_LIST, {store, std::nullopt}),
        list_read("rank_keywords", KEYWORD_LIST, {store, std::nullopt}),
        list_read("rank_product_candidates", CANDIDATE_LIST, {store, std::nullopt}),
        list_read("list_claims", CLAIM_LIST, {store, std::nullopt}),
        list_read("list_claims with status", CLAIM_LIST, {store, "filed"}),
        list_read("list_ad_search_terms, ppc_suggestions", SEARCH_TERM_LIST, {store, std::nullopt}),
        list_read("list_ad_change_plans", CHANGE_PLAN_LIST, {store, std::nullopt}),
        list_read("list_ad_change_plans with status", CHANGE_PLAN_LIST, {store, "draft"}),
        list_read("list_reviews", REVIEW_LIST, {store, std::nullopt}),
        list_read("list_buyer_messages", MESSAGE_LIST, {store, std::nullopt}),
        list_read("list_alerts", ALERT_LIST, {store, std::nullopt}),
        list_read("list_alerts with status", ALERT_LIST, {store, "open"}),
        list_read("list_alert_cases", CASE_LIST, {store, std::nullopt}),
        list_read("list_returns", RETURN_LIST, {store, std::nullopt}),
        {"list_listing_drafts", listing::listing_draft_list_sql(listing::StoreScope::One), {*store}, Reach::OneStore},
        {"list_product_costs", product_cost_list_sql(), {*store}, Reach::OneStore},
        {"dashboard stores", live_stores_sql(), {}, Reach::AllStores},
        {"settlement first store", std::string(SETTLEMENT_FIRST_STORE_SQL), {}, Reach::AllStores},
        {"settlement next store", std::string(SETTLEMENT_NEXT_STORE_SQL), {*store}, Reach::AllStores},
        {"settlement amounts", std::string(SETTLEMENT_AMOUNTS_SQL), {*store}, Reach::OneStore},
        {"return_stats", std::string(RETURN_FIGURES_SQL), {}, Reach::AllStores},
        {"return_stats of a store", std::string(STORE_RETURN_FIGURES_SQL), {*store}, Reach::OneStore},
    };
    // Each customer statistic is a pair of SQL texts, one for all stores and one for a single
    // store, and each text gets its own reach. The three pairs add six reads.
    for (auto const& [all, one] : {std::pair{NEGATIVE_REVIEWS_SQL, STORE_NEGATIVE_REVIEWS_SQL},
                                   std::pair{PENDING_MESSAGES_SQL, STORE_PENDING_MESSAGES_SQL},
                                   std::pair{REPLIED_MESSAGES_SQL, STORE_REPLIED_MESSAGES_SQL}}) {
        reads.push_back({"customer_stats", std::string(all), {}, Reach::AllStores});
        reads.push_back({"customer_stats of a store", std::string(one), {*store}, Reach::OneStore});
    }
    return reads;
}

// What is wrong with the read's plan, one line per fault.
std::vector<std::string> plan_faults(db::Connection& connection, Read const& read)
{
    // EXPLAIN QUERY PLAN binds the read's own parameters, so the plan is the one SQLite picks for
    // those values. Each row's detail column describes one step.
    auto plan = db::query<std::string>(connection, "EXPLAIN QUERY PLAN " + read.sql, read.params,
                                       [](db::Row const& row) { return row.text("detail"); });
    // A read that cannot be planned counts as a single fault carrying its error.
    if (!plan) return {plan.error().debug()};
    std::vector<std::string> faults;
    for (auto const& step : *plan) {
        // A temporary B-tree means SQLite orders or groups the rows itself instead of taking them
        // in index order. This is a fault for either reach.
        if (step.starts_with("USE TEMP B-TREE")) faults.push_back(step);
        if (!step.starts_with("SCAN ")) continue;
        // The name runs from index 5, just after "SCAN ", to the next space. For example, "SCAN
        // product USING COVERING INDEX x" gives "product". If no space follows, find returns npos
        // and substr takes the rest of the step.
        auto table = step.substr(5, step.find(' ', 5) - 5);
        if (!BUSINESS_TABLES.contains(table)) continue;
        // Steps that only search are never faults. A scan is always a fault for a OneStore read,
        // and for an AllStores read unless it reads from a covering index.
        if (read.reach == Reach::OneStore || step.find("USING COVERING INDEX") == std::string::npos)
            faults.push_back(step);
    }
    return faults;
}

// Gives each test its own temporary folder to hold its database files.
class QueryPlanTest : public ::testing::Test {
protected:
    test::TempDir m_dir;
};

TEST_F(QueryPlanTest, ListsAndSummariesNeitherReadTablesWholeNorSort)
{
    // With the query indexes in place, every checked read must plan without a fault. The read's
    // name labels any that fails.
    auto connection = open_database(m_dir.path() / "app.db", true);
    for (auto const& read : checked_reads()) EXPECT_THAT(plan_faults(*connection, read), IsEmpty()) << read.name;
}

// Checks the check itself: without the query indexes, some known reads must be flagged, or
// plan_faults could be passing everything.
TEST_F(QueryPlanTest, TheCheckSeesScansAndSortsWithoutTheQueryIndexes)
{
    auto connection = open_database(m_dir.path() / "app.db", false);
    std::set<std::string> faulty;
    for (auto const& read : checked_reads())
        if (!plan_faults(*connection, read).empty()) faulty.insert(read.name);
    EXPECT_TRUE(faulty.contains("list_products"));     // sorts
    EXPECT_TRUE(faulty.contains("return_stats"));      // reads the table whole
    EXPECT_TRUE(faulty.contains("dashboard stores"));  // sorts
}

TEST_F(QueryPlanTest, QueryIndexesAreIdempotent)
{
    auto connection = open_database(m_dir.path() / "app.db", true);
    // A second run on a database that already has the indexes must succeed and leave the schema
    // version the migrations set.
    EXPECT_TRUE(schema::ensure_query_indexes(*connection).has_value());
    EXPECT_EQ(schema::read_user_version(*connection).value(), schema::SCHEMA_VERSION);
}

// Every list, with and without its filters, answers the same rows in the same
// order on two databases holding the same rows, one with the query indexes and
// one without: the rows tie on their order keys in many ways.
TEST_F(QueryPlanTest, ListsAnswerTiesInTheSameOrderAsWithoutTheQueryIndexes)
{
    auto plain = open_database(m_dir.path() / "plain.db", false);
    auto indexed = open_database(m_dir.path() / "indexed.db", true);
    std::string fill;
    // Only three distinct stamps occur, chosen by i % 3, so many rows tie on any time-based order.
    auto stamp = [](int i) { return fmt::format("'2026-01-0{} 10:00:00'", 1 + i % 3); };
    for (int i = 0; i < 240; ++i) {
        // 37 and 240 share no factor, so (i * 37) % 240 takes every value from 0 to 239 exactly
        // once, out of insertion order. For example, i = 1 gives id-037 and i = 7 gives id-019.
        auto id = fmt::format("'id-{:03}'", (i * 37) % 240);  // ids out of insertion order
        auto store = fmt::format("'store-{}'", i % 3);
        // (i / 3) % size moves to the next value every three rows: rows 0 to 2 take the first
        // value and rows 3 to 5 the second. Because the store changes every row, each store sees
        // every status.
        auto status = [&](std::initializer_list<char const*> values) {
            return fmt::format("'{}'", *(values.begin() + (i / 3) % values.size()));
        };
        // small lies in 0 to 3. For example, i = 1 gives 3 and i = 2 gives 2.
        auto small = (i * 7) % 4;
        // Every fifth row writes NULL instead, so a nullable order key ties on NULL as well.
        auto nullable = i % 5 == 0 ? std::string("NULL") : std::to_string(small);
        // Each pass inserts one row with the same id into each of fifteen tables. The positional
        // arguments follow the list below: {6} is the stamp, {10} the return SKU (NULL, 'UNKNOWN'
        // or a K code), and {11} a rating from 1 to 4.
        fill += fmt::format(
            "INSERT INTO product (id, store_id, asin, sku, units_sold) VALUES ({0}, {1}, 'A', 'S{2}', {3});"
            "INSERT INTO ad_search_term (id, store_id, search_term, spend) VALUES ({0}, {1}, 't{2}', {4}.5);"
            "INSERT INTO ad_change_plan (id, store_id, plan_type, target, status, created_at) "
            "VALUES ({0}, {1}, 'negate', 't', {5}, {6});"
            "INSERT INTO monitor_alert (id, store_id, alert_type, title, status, detected_at, asin) "
            "VALUES ({0}, {1}, 'price', 't', {7}, {6}, 'a{2}');"
            "INSERT INTO alert_case (id, alert_id, store_id, stage, updated_at) VALUES ({0}, {0}, {1}, {8}, {6});"
            "INSERT INTO inventory_item (id, store_id, sku) VALUES ({0}, {1}, 'K{4}-{2}');"
            "INSERT INTO reimbursement_claim (id, store_id, claim_type, status, created_at) "
            "VALUES ({0}, {1}, 'lost', {9}, {6});"
            "INSERT INTO return_record (id, store_id, sku, reason) VALUES ({0}, {1}, {10}, 'r{2}');"
            "INSERT INTO tax_record (id, store_id, country_code, tax_type, period) VALUES ({0}, {1}, 'C{4}', 'VAT', "
            "'p{2}');"
            "INSERT INTO listing_draft (id, store_id, product_name, updated_at) VALUES ({0}, {1}, 'n', {6});"
            "INSERT INTO keyword_research (id, store_id, keyword, search_volume) VALUES ({0}, {1}, 'k{2}', {4});"
            "INSERT INTO product_candidate (id, store_id, title, updated_at) VALUES ({0}, {1}, 't', {6});"
            "INSERT INTO review_alert (id, store_id, rating, created_at) VALUES ({0}, {1}, {11}, {6});"
            "INSERT INTO buyer_message (id, store_id, updated_at) VALUES ({0}, {1}, {6});"
            "INSERT INTO product_cost (id, store_id, sku, currency, effective_from) VALUES ({0}, {1}, 'K{4}', 'USD', "
            "'d{2}');",
            id, store, i, nullable, small, status({"draft", "approved", "applied"}), stamp(i),
            status({"open", "resolved"}), status({"open", "evidence", "closed"}),
            status({"discovered", "filed", "approved"}),
            i % 4 == 0   ? std::string("NULL")
            : i % 4 == 1 ? std::string("'UNKNOWN'")
                         : fmt::format("'K{}'", small),
            1 + small);
    }
    for (auto* connection : {plain.get(), indexed.get()}) {
        ASSERT_TRUE(db::execute_batch(*connection, "PRAGMA foreign_keys = OFF").has_value());
        // Both databases run the same script in one transaction, so any difference in their
        // answers can come only from the indexes.
        auto filled = db::execute_batch(*connection, "BEGIN;" + fill + "COMMIT;");
        ASSERT_TRUE(filled.has_value()) << filled.error().debug();
    }

    struct Listed {
        std::string name;
        std::string sql;
        std::vector<db::Param> params;
    };
    std::vector<Listed> lists;
    // Builds each list for all stores and for store-1. Where the list takes a status, it is built
    // once more with that status, giving four statements instead of two.
    auto add = [&](std::string name, store_filter::ListQuery const& query, bool with_status, std::string status) {
        for (std::optional<std::string> const& store :
             {std::optional<std::string>{}, std::optional<std::string>{"store-1"}})
            for (bool filtered : {false, true}) {
                if (filtered && !with_status) continue;
                auto statement =
                    store_filter::build(query, {store, filtered ? std::optional<std::string>{status} : std::nullopt});
                // The name records whether a store and a status were applied, so a failing variant
                // can be told apart.
                lists.push_back({fmt::format("{} store={} status={}", name, store.has_value(), filtered), statement.sql,
                                 statement.params});
            }
    };
    add("products", PRODUCT_LIST, false, "");
    add("inventory", INVENTORY_LIST, false, "");
    add("tax", TAX_LIST, false, "");
    add("keywords", KEYWORD_LIST, false, "");
    add("candidates", CANDIDATE_LIST, false, "");
    add("claims", CLAIM_LIST, true, "filed");
    add("search terms", SEARCH_TERM_LIST, false, "");
    add("change plans", CHANGE_PLAN_LIST, true, "approved");
    add("reviews", REVIEW_LIST, false, "");
    add("messages", MESSAGE_LIST, false, "");
    add("alerts", ALERT_LIST, true, "open");
    add("cases", CASE_LIST, false, "");
    add("returns", RETURN_LIST, false, "");
    // Drafts and costs have their own SQL rather than a ListQuery, so their variants are added by
    // hand.
    lists.push_back(
        {"drafts of a store", listing::listing_draft_list_sql(listing::StoreScope::One), {std::string("store-1")}});
    lists.push_back({"drafts", listing::listing_draft_list_sql(listing::StoreScope::All), {}});
    lists.push_back({"costs of a store", product_cost_list_sql(), {std::string("store-1")}});

    for (auto const& list : lists) {
        // The id is the first column of every list.
        auto before = db::query<std::string>(*plain, list.sql, list.params, db::read_text0);
        // Ids are unique within each table, so comparing the id column alone compares both which
        // rows came back and their order.
        auto after = db::query<std::string>(*indexed, list.sql, list.params, db::read_text0);
        ASSERT_TRUE(before.has_value() && after.has_value()) << list.name;
        // An empty answer on both sides would compare equal, so each list must return rows for the
        // comparison to mean anything.
        EXPECT_FALSE(before->empty()) << list.name;
        EXPECT_EQ(*after, *before) << list.name;
    }
}

}  // namespace
}  // namespace orvanta

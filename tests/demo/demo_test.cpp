/*
 * Tests seed_demo_data, clear_demo_data and is_demo_seeded through AppFixture's ok and err command
 * calls, reading tables directly to check the results. Seeding writes one demonstration seller,
 * three stores and rows in each business domain, and records three config keys: a seeded flag, a
 * JSON array of store ids, and the seller id. Clearing reads those keys back and removes only the
 * listed stores that belong to that seller, with their rows, then resets the keys. counts()
 * snapshots every table in TABLES, so comparing snapshots shows that rows outside the set are
 * untouched. Injected trigger failures show that both commands either finish or leave nothing
 * changed.
 */
#include <map>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "services/alerts.hpp"
#include "services/config.hpp"
#include "services/products.hpp"
#include "services/research.hpp"
#include "services/stores.hpp"
#include "support/app_fixture.hpp"
#include "util/clock.hpp"
#include "util/random.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

// Every table the demonstration set writes or the clear deletes from.
std::vector<std::string> const TABLES = {
    "seller_account",    "store",         "product",       "product_cost",        "inventory_item", "keyword_research",
    "product_candidate", "review_alert",  "buyer_message", "listing_draft",       "ad_search_term", "ad_change_plan",
    "alert_case",        "monitor_alert", "return_record", "reimbursement_claim", "tax_record",     "settlement",
    "sync_job",
};

// The seeding summary for three stores: each store has 3 products, 1 review and 1 message. It is
// compared through dump(), so key order matters as well as the values.
Json const FULL_SUMMARY = {{"stores", 3}, {"products", 9}, {"reviews", 3}, {"messages", 3}};

class Demo : public AppFixture {
protected:
    // The table name always comes from TABLES or a literal in this file.
    int64_t count(std::string_view table)
    {
        return db::query_one<int64_t>(connection(), fmt::format("SELECT COUNT(*) FROM {}", table), {},
                                      db::read_integer0)
            .value();
    }

    std::map<std::string, int64_t> counts()
    {
        std::map<std::string, int64_t> out;
        // Snapshots every table at once, so one map comparison detects a change in any of them.
        for (auto const& table : TABLES) out[table] = count(table);
        return out;
    }

    // An absent key reads as std::nullopt, which lets tests tell a key never written apart from
    // one reset to "0", "[]" or "".
    std::optional<std::string> key(std::string_view name) { return config_get(connection(), name).value(); }

    // The demo stores by country code.
    std::map<std::string, std::string> demo_stores()
    {
        std::map<std::string, std::string> out;
        // Stores are picked by the display-name prefix the seed uses and keyed by country code, so
        // the three demo stores become US, DE and JP.
        for (auto const& store : ok("list_stores"))
            if (store["displayName"].get<std::string>().starts_with("【演示】"))
                out[store["countryCode"].get<std::string>()] = store["id"].get<std::string>();
        return out;
    }

    // An operator's own store with a product and an alert, made before any seeding.
    std::string add_own_store()
    {
        // The seller is inserted directly, while the store goes through the create_store command
        // and returns its id.
        SellerAccountRow seller{new_uuid(), "own", "NA", std::nullopt, "sealed"};
        insert_seller_account(connection(), seller).value();
        auto store = ok("create_store", {{"input",
                                          {{"sellerId", seller.id},
                                           {"marketplaceId", "ATVPDKIKX0DER"},
                                           {"displayName", "own store"},
                                           {"currency", "USD"}}}})
                         .get<std::string>();
        // One product and one alert under this store give the clear tests rows that must survive.
        ProductInput product;
        product.store_id = store;
        product.asin = "B0OWN";
        product.sku = "OWN-1";
        upsert_product_row(connection(), new_uuid(), product).value();
        MonitorAlertInput alert;
        alert.store_id = store;
        alert.alert_type = "hijack";
        alert.title = "own";
        insert_monitor_alert(connection(), new_uuid(), alert).value();
        return store;
    }
};

TEST_F(Demo, SeedIsVisibleThroughEveryDomain)
{
    EXPECT_EQ(ok("is_demo_seeded"), false);
    auto summary = ok("seed_demo_data");
    // A fresh seeding returns the full summary for three stores.
    EXPECT_EQ(summary.dump(), FULL_SUMMARY.dump());  // keys in order
    EXPECT_EQ(ok("is_demo_seeded"), true);

    auto stores = ok("list_stores");
    ASSERT_EQ(stores.size(), 3u);
    std::vector<std::string> names, countries, currencies, ids;
    for (auto const& store : stores) {
        names.push_back(store["displayName"]);
        countries.push_back(store["countryCode"]);
        currencies.push_back(store["currency"]);
        ids.push_back(store["id"]);
        EXPECT_EQ(store["sellerName"], "【演示】示范卖家");
        EXPECT_EQ(store["status"], "active");
        EXPECT_EQ(store["groupId"], nullptr);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"【演示】Brindaro 家居 · 美国", "【演示】厨房品牌站 · 德国",
                                               "【演示】户外优选 · 日本"}));
    EXPECT_EQ(countries, (std::vector<std::string>{"US", "DE", "JP"}));
    EXPECT_EQ(currencies, (std::vector<std::string>{"USD", "EUR", "JPY"}));
    // sortOrder follows list position, so the third store has 2.
    EXPECT_EQ(stores[2]["sortOrder"], 2);

    // The three keys point at what was written.
    EXPECT_EQ(key(config_keys::DEMO_SEEDED), "1");
    // The ids key holds the JSON array of store ids in the same order list_stores returns them.
    EXPECT_EQ(key(config_keys::DEMO_STORE_IDS), Json(ids).dump());
    auto seller = db::query_one<std::string>(connection(), "SELECT id FROM seller_account", {}, db::read_text0).value();
    EXPECT_EQ(key(config_keys::DEMO_SELLER_ID), seller);
    auto token =
        db::query_one<std::string>(connection(), "SELECT refresh_token_ref FROM seller_account", {}, db::read_text0)
            .value();
    EXPECT_EQ(token, "__DEMO__");

    // list_stores returns the demo stores in the order US, DE, JP, as checked above.
    auto us = ids[0], de = ids[1], jp = ids[2];
    auto products = ok("list_products", {{"storeId", us}});
    ASSERT_EQ(products.size(), 3u);
    EXPECT_EQ(products[0]["sku"], "US-1001");
    EXPECT_EQ(products[1]["sku"], "US-1002");
    EXPECT_EQ(products[2]["sku"], "US-1003");
    EXPECT_EQ(products[0]["title"], "不锈钢真空保温水杯 600ml");
    EXPECT_EQ(products[0]["price"], 25.99);
    EXPECT_EQ(products[0]["currency"], "USD");
    EXPECT_EQ(products[0]["buyBox"], true);
    EXPECT_EQ(products[2]["listingHealth"], "suppressed");
    EXPECT_EQ(products[2]["unitProfit"], -0.8);
    // Without a store filter, the list spans all three stores: 3 products each, 9 in all.
    EXPECT_EQ(ok("list_products").size(), 9u);

    auto costs = ok("list_product_costs", {{"storeId", de}});
    ASSERT_EQ(costs.size(), 3u);
    for (auto const& cost : costs) {
        EXPECT_EQ(cost["headFreight"], 1.2);
        EXPECT_EQ(cost["handlingFee"], 0.5);
        EXPECT_EQ(cost["supplier"], "演示供应商");
        EXPECT_EQ(cost["currency"], "EUR");
        EXPECT_EQ(cost["effectiveFrom"], "2026-01-01");
        EXPECT_EQ(cost["source"], "demo");
    }

    auto inventory = ok("list_inventory", {{"storeId", jp}});
    ASSERT_EQ(inventory.size(), 3u);
    EXPECT_EQ(inventory[1]["sku"], "JP-1002");
    EXPECT_EQ(inventory[1]["available"], 35);
    EXPECT_EQ(inventory[1]["dailySales"], 9.5);
    EXPECT_EQ(inventory[1]["leadTimeDays"], 45);
    EXPECT_EQ(inventory[1]["safetyStockDays"], 14);
    EXPECT_EQ(inventory[1]["reserved"], 0);

    auto keywords = ok("rank_keywords", {{"storeId", jp}});
    ASSERT_EQ(keywords.size(), 3u);
    for (auto const& keyword : keywords) {
        EXPECT_EQ(keyword["marketplace"], "JP");
        EXPECT_EQ(keyword["cpc"], 0.75);
        EXPECT_EQ(keyword["source"], "demo");
    }

    auto reviews = ok("list_reviews", {{"storeId", de}});
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(reviews[0]["sku"], "DE-1003");
    EXPECT_EQ(reviews[0]["rating"], 2);
    EXPECT_EQ(reviews[0]["reviewer"], "D*********");
    EXPECT_EQ(ok("list_reviews").size(), 3u);

    auto messages = ok("list_buyer_messages", {{"storeId", jp}});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["orderId"], "JP-2026-0001");
    EXPECT_EQ(messages[0]["buyer"], "d*********@example.com");
    EXPECT_EQ(messages[0]["status"], "pending");
    EXPECT_EQ(ok("list_buyer_messages").size(), 3u);

    auto terms = ok("list_ad_search_terms", {{"storeId", us}});
    ASSERT_EQ(terms.size(), 3u);
    EXPECT_EQ(terms[0]["searchTerm"], "thermos flask premium");  // highest spend first
    EXPECT_EQ(terms[0]["campaign"], "演示广告活动");
    EXPECT_EQ(terms[0]["adGroup"], "核心词组");
    EXPECT_EQ(terms[0]["reportDate"], "2026-06");
    // acos is derived by the writer rather than seeded directly. For this term it is 42 / 320 =
    // 0.13125.
    EXPECT_NEAR(terms[1]["acos"].get<double>(), 42.0 / 320.0, 1e-12);  // derived by the writer

    auto alerts = ok("list_alerts", {{"storeId", us}});
    ASSERT_EQ(alerts.size(), 2u);
    std::vector<std::string> types;
    for (auto const& alert : alerts) types.push_back(alert["alertType"]);
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"hijack", "suppressed"}));

    auto returns = ok("list_returns", {{"storeId", de}});
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0]["sku"], "DE-1003");
    EXPECT_EQ(returns[0]["refundAmount"], 358.2);
    EXPECT_EQ(returns[0]["unsellable"], 14);

    auto claims = ok("list_claims", {{"storeId", us}});
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]["sku"], "US-1001");
    EXPECT_EQ(claims[0]["claimType"], "lost");
    EXPECT_DOUBLE_EQ(claims[0]["claimAmount"].get<double>(), 78.0);

    struct TaxCase {
        std::string store;
        std::string type;
        double rate;
        bool facilitated;
        std::string currency;
    };
    // Each store has one tax row whose type, rate, facilitation and currency follow its country.
    // Gross sales, period and due date are the same for all three.
    for (auto const& c : {TaxCase{us, "sales_tax", 0.0725, false, "USD"}, TaxCase{de, "VAT", 0.19, true, "EUR"},
                          TaxCase{jp, "CT", 0.1, true, "JPY"}}) {
        auto tax = ok("list_tax", {{"storeId", c.store}});
        ASSERT_EQ(tax.size(), 1u);
        EXPECT_EQ(tax[0]["taxType"], c.type);
        EXPECT_EQ(tax[0]["taxRate"], c.rate);
        EXPECT_EQ(tax[0]["facilitated"], c.facilitated);
        EXPECT_EQ(tax[0]["currency"], c.currency);
        EXPECT_EQ(tax[0]["grossSales"], 24800.0);
        EXPECT_EQ(tax[0]["period"], "2026-Q2");
        EXPECT_EQ(tax[0]["dueDate"], "2026-07-31");
    }
}

// The seeds stay inside the vocabularies the pages know, and the claim is dated
// relative to the seeding day (here across a month end and a leap day), so its
// window is open however late the set is seeded.
TEST_F(Demo, SeedsUseKnownValuesAndADatedClaim)
{
    // The destructor clears the clock override even when an ASSERT returns early, so later tests
    // see the real clock.
    struct ClockReset {
        ~ClockReset() { set_clock_override(std::nullopt); }
    } reset;
    // The seeding day is 2028-03-10, just before midnight.
    set_clock_override(LocalTime{2028, 3, 10, 23, 59, 0});
    ok("seed_demo_data");

    std::map<std::string, std::string> severities;
    for (auto const& alert : ok("list_alerts"))
        severities[alert["alertType"]] += alert["severity"].get<std::string>() + ",";
    // Each alert type appears once per store, three stores in all, with a fixed severity per type.
    EXPECT_EQ(severities, (std::map<std::string, std::string>{{"hijack", "critical,critical,critical,"},
                                                              {"suppressed", "warning,warning,warning,"}}));

    auto claims = ok("list_claims");
    ASSERT_EQ(claims.size(), 3u);
    for (auto const& claim : claims) {
        EXPECT_EQ(claim["claimType"], "lost");
        // The event date is 20 days before the seeding day: back from 10 March across the leap day
        // 29 February to 19 February. 40 days of window remain.
        EXPECT_EQ(claim["eventDate"], "2028-02-19");
        EXPECT_EQ(claim["windowDaysLeft"], 40);
        EXPECT_EQ(claim["status"], "discovered");
    }
}

TEST_F(Demo, SeedingTwiceWritesNothing)
{
    ok("seed_demo_data");
    auto before = counts();
    auto ids = key(config_keys::DEMO_STORE_IDS);
    // A second seeding returns the same summary and writes no rows.
    EXPECT_EQ(ok("seed_demo_data").dump(), FULL_SUMMARY.dump());
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(key(config_keys::DEMO_STORE_IDS), ids);

    // The answer counts the stored ids.
    config_set(connection(), config_keys::DEMO_STORE_IDS, R"(["a"])").value();
    // The answer is computed from the number of stored ids, not from rows. One unknown id "a"
    // yields 1 store, 3 products, 1 review and 1 message, while the tables stay unchanged.
    EXPECT_EQ(ok("seed_demo_data"), (Json{{"stores", 1}, {"products", 3}, {"reviews", 1}, {"messages", 1}}));
    EXPECT_EQ(counts(), before);
}

TEST_F(Demo, ClearRemovesTheSetAndKeepsOwnStores)
{
    // The own store exists before seeding, so before holds its rows and the clear must return to
    // exactly those counts.
    auto own = add_own_store();
    auto before = counts();
    ok("seed_demo_data");
    auto us = demo_stores().at("US");

    // Rows the operator adds to a demo store later go too, a case before its alert.
    auto alert = ok("list_alerts", {{"storeId", us}})[0]["id"].get<std::string>();
    ok("open_alert_case", {{"alertId", alert}});
    ProductCandidateInput candidate;
    candidate.store_id = us;
    candidate.title = "later";
    candidate.marketplace = "US";
    upsert_product_candidate(connection(), new_uuid(), candidate).value();
    // One case now references a demo alert, which the clear must delete before the alert itself.
    ASSERT_EQ(count("alert_case"), 1);

    EXPECT_EQ(ok("clear_demo_data"), Json(nullptr));
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(ok("is_demo_seeded"), false);
    // The keys are reset to "0", "[]" and "" rather than removed.
    EXPECT_EQ(key(config_keys::DEMO_SEEDED), "0");
    EXPECT_EQ(key(config_keys::DEMO_STORE_IDS), "[]");
    EXPECT_EQ(key(config_keys::DEMO_SELLER_ID), "");
    auto stores = ok("list_stores");
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0]["id"], own);
    EXPECT_EQ(ok("list_products", {{"storeId", own}}).size(), 1u);

    // A second clear changes nothing; a new seeding starts a fresh set.
    EXPECT_EQ(ok("clear_demo_data"), Json(nullptr));
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(ok("seed_demo_data").dump(), FULL_SUMMARY.dump());
    // Four stores: the operator's own store plus three new demo stores.
    EXPECT_EQ(count("store"), 4);
}

TEST_F(Demo, ClearDeletesOnlyWhatBelongsToTheDemoSeller)
{
    auto own = add_own_store();
    auto own_seller = ok("get_store", {{"id", own}})["sellerId"].get<std::string>();
    ok("seed_demo_data");
    auto demo_ids = Json::parse(*key(config_keys::DEMO_STORE_IDS));

    // A real store's id among the demo ids: the demo stores go, the real one stays.
    auto poisoned = demo_ids;
    poisoned.push_back(own);
    ok("set_config", {{"key", config_keys::DEMO_STORE_IDS}, {"value", poisoned.dump()}});
    EXPECT_EQ(ok("clear_demo_data"), Json(nullptr));
    auto stores = ok("list_stores");
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0]["id"], own);
    EXPECT_EQ(ok("list_products", {{"storeId", own}}).size(), 1u);
    // The own alert and the own seller remain, while the demo seller has gone.
    EXPECT_EQ(count("monitor_alert"), 1);
    EXPECT_EQ(count("seller_account"), 1);

    // Keys naming only the real seller and its store delete nothing at all.
    ok("seed_demo_data");
    auto before = counts();
    ok("set_config", {{"key", config_keys::DEMO_STORE_IDS}, {"value", Json::array({own}).dump()}});
    ok("set_config", {{"key", config_keys::DEMO_SELLER_ID}, {"value", own_seller}});
    // With the keys naming only the real seller and its store, the clear deletes nothing.
    ok("clear_demo_data");
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(ok("list_products", {{"storeId", own}}).size(), 1u);
}

TEST_F(Demo, ClearKeepsTheDemoSellerOfAStoreMadeOutsideTheSet)
{
    auto before = counts();
    ok("seed_demo_data");
    auto demo_seller = *key(config_keys::DEMO_SELLER_ID);
    // A store made under the demonstration seller through a direct command call.
    auto extra = ok("create_store", {{"input",
                                      {{"sellerId", demo_seller},
                                       {"marketplaceId", "ATVPDKIKX0DER"},
                                       {"displayName", "added later"},
                                       {"currency", "USD"}}}})
                     .get<std::string>();

    // The demo stores and their rows are removed, but the extra store and the demo seller it
    // references stay.
    EXPECT_EQ(ok("clear_demo_data"), Json(nullptr));
    EXPECT_EQ(ok("is_demo_seeded"), false);
    auto stores = ok("list_stores");
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0]["id"], extra);
    // One more seller than before the seeding: the demo seller, still referenced by the extra
    // store.
    EXPECT_EQ(count("seller_account"), before["seller_account"] + 1);
    EXPECT_EQ(count("product"), before["product"]);
    EXPECT_EQ(ok("get_store", {{"id", extra}})["sellerId"], demo_seller);
}

TEST_F(Demo, ClearWithoutSeedChangesNothing)
{
    add_own_store();
    auto before = counts();
    EXPECT_EQ(ok("clear_demo_data"), Json(nullptr));
    EXPECT_EQ(counts(), before);
    // When nothing is seeded, the clear does not write any of the three keys.
    EXPECT_EQ(key(config_keys::DEMO_SEEDED), std::nullopt);
    EXPECT_EQ(key(config_keys::DEMO_STORE_IDS), std::nullopt);
    EXPECT_EQ(key(config_keys::DEMO_SELLER_ID), std::nullopt);
}

TEST_F(Demo, OnlyExactlyOneMeansSeeded)
{
    // Only the exact text "1" counts as seeded. Zero, empty, other words, padding and leading
    // zeros all read as not seeded.
    for (auto [value, seeded] : std::vector<std::pair<std::string, bool>>{
             {"0", false}, {"", false}, {"true", false}, {" 1", false}, {"01", false}, {"1", true}}) {
        config_set(connection(), config_keys::DEMO_SEEDED, value).value();
        EXPECT_EQ(ok("is_demo_seeded"), seeded) << value;
    }
}

TEST_F(Demo, MalformedStoreIdsStopBothCommands)
{
    // Text that is not JSON, an object, and an array of numbers are each rejected as store ids.
    for (auto text : {"not json", R"({"a":1})", R"([1,2])"}) {
        // Set to "1", and it must still read "1" after both commands fail.
        config_set(connection(), config_keys::DEMO_SEEDED, "1").value();
        config_set(connection(), config_keys::DEMO_STORE_IDS, text).value();
        auto before = counts();
        // Both commands read the ids key and stop with JSON_ERROR before changing any table.
        EXPECT_EQ(err("seed_demo_data")["code"], "JSON_ERROR") << text;
        EXPECT_EQ(err("clear_demo_data")["code"], "JSON_ERROR") << text;
        EXPECT_EQ(counts(), before);
        EXPECT_EQ(key(config_keys::DEMO_SEEDED), "1");
    }
}

TEST_F(Demo, FailedSeedingLeavesNothing)
{
    add_own_store();
    auto before = counts();
    // The tax row is the last write of each store: the first store is complete when it fails.
    db::execute_batch(connection(), "CREATE TRIGGER fail_tax BEFORE INSERT ON tax_record "
                                    "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
        .value();
    // The trigger's message is carried through in the DATABASE_ERROR response.
    auto rejected = err("seed_demo_data");
    EXPECT_EQ(rejected["code"], "DATABASE_ERROR");
    EXPECT_NE(rejected["message"].get<std::string>().find("injected failure"), std::string::npos);
    // Every table is back to its earlier count, and none of the three keys was written.
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(ok("is_demo_seeded"), false);
    EXPECT_EQ(key(config_keys::DEMO_SEEDED), std::nullopt);
    EXPECT_EQ(key(config_keys::DEMO_STORE_IDS), std::nullopt);
    EXPECT_EQ(key(config_keys::DEMO_SELLER_ID), std::nullopt);

    // A failing key write is part of the same all-or-nothing.
    db::execute_batch(connection(), "DROP TRIGGER fail_tax; CREATE TRIGGER fail_key BEFORE INSERT ON app_config "
                                    "WHEN NEW.key = 'demo_seeded' BEGIN SELECT RAISE(ABORT, 'no flag'); END")
        .value();
    EXPECT_EQ(err("seed_demo_data")["code"], "DATABASE_ERROR");
    EXPECT_EQ(counts(), before);
    // The ids key is absent as well, so the failed flag write also undid everything else.
    EXPECT_EQ(key(config_keys::DEMO_STORE_IDS), std::nullopt);

    db::execute_batch(connection(), "DROP TRIGGER fail_key").value();
    // With the trigger gone, a seeding succeeds and adds 3 stores and 1 seller.
    EXPECT_EQ(ok("seed_demo_data").dump(), FULL_SUMMARY.dump());
    EXPECT_EQ(count("store"), before["store"] + 3);
    EXPECT_EQ(count("seller_account"), before["seller_account"] + 1);
}

TEST_F(Demo, FailedClearRemovesNothing)
{
    ok("seed_demo_data");
    auto seeded = counts();
    auto ids = key(config_keys::DEMO_STORE_IDS);
    // Fails on the first store's tax rows, after its other rows were deleted.
    db::execute_batch(connection(), "CREATE TRIGGER keep_tax BEFORE DELETE ON tax_record "
                                    "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
        .value();
    // After the failed clear, every count and both keys are as they were after seeding.
    EXPECT_EQ(err("clear_demo_data")["code"], "DATABASE_ERROR");
    EXPECT_EQ(counts(), seeded);
    EXPECT_EQ(key(config_keys::DEMO_SEEDED), "1");
    EXPECT_EQ(key(config_keys::DEMO_STORE_IDS), ids);

    // With the trigger gone, the clear succeeds. No other store existed, so the store table ends
    // up empty.
    db::execute_batch(connection(), "DROP TRIGGER keep_tax").value();
    EXPECT_EQ(ok("clear_demo_data"), Json(nullptr));
    EXPECT_EQ(count("store"), 0);
}

}  // namespace
}  // namespace orvanta::test

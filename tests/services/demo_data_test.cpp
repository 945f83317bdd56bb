// What the demonstration set writes, which rows clearing it picks, and when
// it counts as seeded.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/demo_set_fixture.hpp"
#include "util/clock.hpp"

namespace orvanta::test {
namespace {

using commands::Json;
// The suite is shared with demo_seeding_test.cpp: all its tests must use one fixture type.
using Demo = DemoSetFixture;

TEST_F(Demo, SeedIsVisibleThroughEveryDomain)
{
    // Before any seeding the flag reads false.
    EXPECT_EQ(ok("is_demo_seeded"), false);
    auto summary = ok("seed_demo_data");
    EXPECT_EQ(summary.dump(), FULL_SUMMARY.dump());  // keys in order
    EXPECT_EQ(ok("is_demo_seeded"), true);

    // list_stores returns the three demo stores in the order US, DE, JP. The loop collects their
    // fields in that order, which the later id lookups rely on.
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
    // The third store's sortOrder is 2, its position counted from zero.
    EXPECT_EQ(stores[2]["sortOrder"], 2);

    // The three keys point at what was written.
    EXPECT_EQ(key(config_keys::DEMO_SEEDED), "1");
    // The stored ids are the JSON dump of the listed ids in list order, compared as exact text.
    EXPECT_EQ(key(config_keys::DEMO_STORE_IDS), Json(ids).dump());
    // Only the demo seller exists in this test, so the single seller_account row is the one the
    // key must name.
    auto seller = db::query_one<std::string>(connection(), "SELECT id FROM seller_account", {}, db::read_text0).value();
    EXPECT_EQ(key(config_keys::DEMO_SELLER_ID), seller);
    auto token =
        db::query_one<std::string>(connection(), "SELECT refresh_token_ref FROM seller_account", {}, db::read_text0)
            .value();
    EXPECT_EQ(token, "__DEMO__");

    // The order from list_stores (US, DE, JP) decides which id is which.
    auto us = ids[0], de = ids[1], jp = ids[2];
    auto products = ok("list_products", {{"storeId", us}});
    // Each demo store gets three products, ordered here by sku.
    ASSERT_EQ(products.size(), 3u);
    EXPECT_EQ(products[0]["sku"], "US-1001");
    EXPECT_EQ(products[1]["sku"], "US-1002");
    EXPECT_EQ(products[2]["sku"], "US-1003");
    EXPECT_EQ(products[0]["title"], "不锈钢真空保温水杯 600ml");
    EXPECT_EQ(products[0]["price"], 25.99);
    EXPECT_EQ(products[0]["currency"], "USD");
    EXPECT_EQ(products[0]["buyBox"], true);
    // The third US product is the suppressed one with a loss per unit. The test after it counts 9
    // products over all stores, three each.
    EXPECT_EQ(products[2]["listingHealth"], "suppressed");
    EXPECT_EQ(products[2]["unitProfit"], -0.8);
    EXPECT_EQ(ok("list_products").size(), 9u);

    auto costs = ok("list_product_costs", {{"storeId", de}});
    ASSERT_EQ(costs.size(), 3u);
    // All three DE cost rows share one cost template, and their currency follows the store's EUR.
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
    // The JP inventory row at index 1 is checked field by field, and `reserved` is 0.
    EXPECT_EQ(inventory[1]["sku"], "JP-1002");
    EXPECT_EQ(inventory[1]["available"], 35);
    EXPECT_EQ(inventory[1]["dailySales"], 9.5);
    EXPECT_EQ(inventory[1]["leadTimeDays"], 45);
    EXPECT_EQ(inventory[1]["safetyStockDays"], 14);
    EXPECT_EQ(inventory[1]["reserved"], 0);

    auto keywords = ok("rank_keywords", {{"storeId", jp}});
    ASSERT_EQ(keywords.size(), 3u);
    // Each JP keyword carries the store's country code as its marketplace.
    for (auto const& keyword : keywords) {
        EXPECT_EQ(keyword["marketplace"], "JP");
        EXPECT_EQ(keyword["cpc"], 0.75);
        EXPECT_EQ(keyword["source"], "demo");
    }

    auto reviews = ok("list_reviews", {{"storeId", de}});
    // Each store has one review, three over all stores. DE's is the low-rated one, with the
    // reviewer name masked.
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(reviews[0]["sku"], "DE-1003");
    EXPECT_EQ(reviews[0]["rating"], 2);
    EXPECT_EQ(reviews[0]["reviewer"], "D*********");
    EXPECT_EQ(ok("list_reviews").size(), 3u);

    auto messages = ok("list_buyer_messages", {{"storeId", jp}});
    // Each store has one buyer message, and the JP one is pending, with its buyer address masked.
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
    // The expected value is 42 spend over 320 sales, and EXPECT_NEAR allows floating-point
    // rounding in that division.
    EXPECT_NEAR(terms[1]["acos"].get<double>(), 42.0 / 320.0, 1e-12);  // derived by the writer

    auto alerts = ok("list_alerts", {{"storeId", us}});
    ASSERT_EQ(alerts.size(), 2u);
    std::vector<std::string> types;
    for (auto const& alert : alerts) types.push_back(alert["alertType"]);
    // Sorted before comparing, because the order of alerts is not part of the contract.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"hijack", "suppressed"}));

    auto returns = ok("list_returns", {{"storeId", de}});
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0]["sku"], "DE-1003");
    // The DE return has a refund of 358.2 and 14 unsellable units.
    EXPECT_EQ(returns[0]["refundAmount"], 358.2);
    EXPECT_EQ(returns[0]["unsellable"], 14);

    auto claims = ok("list_claims", {{"storeId", us}});
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]["sku"], "US-1001");
    EXPECT_EQ(claims[0]["claimType"], "lost");
    // EXPECT_DOUBLE_EQ allows rounding in the stored claim amount.
    EXPECT_DOUBLE_EQ(claims[0]["claimAmount"].get<double>(), 78.0);

    struct TaxCase {
        std::string store;
        std::string type;
        double rate;
        bool facilitated;
        std::string currency;
    };
    // Each store has one tax row with its own tax type, rate, facilitation and currency. All three
    // share gross sales, period and due date.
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
    // The destructor clears the clock override even when a failed ASSERT returns from the test
    // early.
    struct ClockReset {
        ~ClockReset() { set_clock_override(std::nullopt); }
    } reset;
    // Seeding happens one minute before midnight on 2028-03-10.
    set_clock_override(LocalTime{2028, 3, 10, 23, 59, 0});
    ok("seed_demo_data");

    std::map<std::string, std::string> severities;
    // Severities are joined per alert type, one entry per demo store, so three per type.
    for (auto const& alert : ok("list_alerts"))
        severities[alert["alertType"]] += alert["severity"].get<std::string>() + ",";
    EXPECT_EQ(severities, (std::map<std::string, std::string>{{"hijack", "critical,critical,critical,"},
                                                              {"suppressed", "warning,warning,warning,"}}));

    auto claims = ok("list_claims");
    ASSERT_EQ(claims.size(), 3u);
    for (auto const& claim : claims) {
        EXPECT_EQ(claim["claimType"], "lost");
        // 2028-03-10 minus 20 days passes 29 February and lands on 2028-02-19. With 20 days gone,
        // 40 days are left.
        EXPECT_EQ(claim["eventDate"], "2028-02-19");
        EXPECT_EQ(claim["windowDaysLeft"], 40);
        EXPECT_EQ(claim["status"], "discovered");
    }
}

TEST_F(Demo, ClearDeletesOnlyWhatBelongsToTheDemoSeller)
{
    auto own = add_own_store();
    auto own_seller = ok("get_store", {{"id", own}})["sellerId"].get<std::string>();
    ok("seed_demo_data");
    // Dereferenced without a check, because seeding always writes the ids key.
    auto demo_ids = Json::parse(*key(config_keys::DEMO_STORE_IDS));

    // A real store's id among the demo ids: the demo stores go, the real one stays.
    auto poisoned = demo_ids;
    poisoned.push_back(own);
    // The own store's id is added to the stored list, but it belongs to a different seller.
    ok("set_config", {{"key", config_keys::DEMO_STORE_IDS}, {"value", poisoned.dump()}});
    EXPECT_EQ(ok("clear_demo_data"), Json(nullptr));
    auto stores = ok("list_stores");
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0]["id"], own);
    EXPECT_EQ(ok("list_products", {{"storeId", own}}).size(), 1u);
    // Only the own store's alert, product and seller remain, so the demo seller's rows were
    // removed.
    EXPECT_EQ(count("monitor_alert"), 1);
    EXPECT_EQ(count("seller_account"), 1);

    // Keys naming only the real seller and its store delete nothing at all.
    ok("seed_demo_data");
    auto before = counts();
    // The keys now name only the real seller and its store. The second demo set is no longer
    // named, so it stays too, and the counts are unchanged.
    ok("set_config", {{"key", config_keys::DEMO_STORE_IDS}, {"value", Json::array({own}).dump()}});
    ok("set_config", {{"key", config_keys::DEMO_SELLER_ID}, {"value", own_seller}});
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

    EXPECT_EQ(ok("clear_demo_data"), Json(nullptr));
    EXPECT_EQ(ok("is_demo_seeded"), false);
    auto stores = ok("list_stores");
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0]["id"], extra);
    // The three demo stores and their products are removed. The demo seller stays because the
    // extra store still uses it.
    EXPECT_EQ(count("seller_account"), before["seller_account"] + 1);
    EXPECT_EQ(count("product"), before["product"]);
    EXPECT_EQ(ok("get_store", {{"id", extra}})["sellerId"], demo_seller);
}

TEST_F(Demo, OnlyExactlyOneMeansSeeded)
{
    // Only the exact text "1" means seeded. A leading space, a leading zero, "true" and empty text
    // all read as false.
    for (auto [value, seeded] : std::vector<std::pair<std::string, bool>>{
             {"0", false}, {"", false}, {"true", false}, {" 1", false}, {"01", false}, {"1", true}}) {
        // Written straight to config, without going through seeding, so only the flag's text is
        // tested.
        config_set(connection(), config_keys::DEMO_SEEDED, value).value();
        EXPECT_EQ(ok("is_demo_seeded"), seeded) << value;
    }
}

}  // namespace
}  // namespace orvanta::test

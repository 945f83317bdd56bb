// Seeding and clearing the demonstration set as wholes: once only, all or
// nothing, and stopped by keys that cannot be read.

#include <gtest/gtest.h>

#include "services/demo_set_fixture.hpp"
#include "services/research.hpp"

namespace orvanta::test {
namespace {

using commands::Json;
// The suite is shared with demo_data_test.cpp: all its tests must use one fixture type.
using Demo = DemoSetFixture;

TEST_F(Demo, SeedingTwiceWritesNothing)
{
    ok("seed_demo_data");
    auto before = counts();
    auto ids = key(config_keys::DEMO_STORE_IDS);
    EXPECT_EQ(ok("seed_demo_data").dump(), FULL_SUMMARY.dump());
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(key(config_keys::DEMO_STORE_IDS), ids);

    // The answer counts the stored ids.
    config_set(connection(), config_keys::DEMO_STORE_IDS, R"(["a"])").value();
    EXPECT_EQ(ok("seed_demo_data"), (Json{{"stores", 1}, {"products", 3}, {"reviews", 1}, {"messages", 1}}));
    EXPECT_EQ(counts(), before);
}

TEST_F(Demo, ClearRemovesTheSetAndKeepsOwnStores)
{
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
    ASSERT_EQ(count("alert_case"), 1);

    EXPECT_EQ(ok("clear_demo_data"), Json(nullptr));
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(ok("is_demo_seeded"), false);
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
    EXPECT_EQ(count("store"), 4);
}

TEST_F(Demo, ClearWithoutSeedChangesNothing)
{
    add_own_store();
    auto before = counts();
    EXPECT_EQ(ok("clear_demo_data"), Json(nullptr));
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(key(config_keys::DEMO_SEEDED), std::nullopt);
    EXPECT_EQ(key(config_keys::DEMO_STORE_IDS), std::nullopt);
    EXPECT_EQ(key(config_keys::DEMO_SELLER_ID), std::nullopt);
}

TEST_F(Demo, MalformedStoreIdsStopBothCommands)
{
    for (auto text : {"not json", R"({"a":1})", R"([1,2])"}) {
        config_set(connection(), config_keys::DEMO_SEEDED, "1").value();
        config_set(connection(), config_keys::DEMO_STORE_IDS, text).value();
        auto before = counts();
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
    auto rejected = err("seed_demo_data");
    EXPECT_EQ(rejected["code"], "DATABASE_ERROR");
    EXPECT_NE(rejected["message"].get<std::string>().find("injected failure"), std::string::npos);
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
    EXPECT_EQ(key(config_keys::DEMO_STORE_IDS), std::nullopt);

    db::execute_batch(connection(), "DROP TRIGGER fail_key").value();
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
    EXPECT_EQ(err("clear_demo_data")["code"], "DATABASE_ERROR");
    EXPECT_EQ(counts(), seeded);
    EXPECT_EQ(key(config_keys::DEMO_SEEDED), "1");
    EXPECT_EQ(key(config_keys::DEMO_STORE_IDS), ids);

    db::execute_batch(connection(), "DROP TRIGGER keep_tax").value();
    EXPECT_EQ(ok("clear_demo_data"), Json(nullptr));
    EXPECT_EQ(count("store"), 0);
}

}  // namespace
}  // namespace orvanta::test

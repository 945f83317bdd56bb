/*
 * Exercises the store and store-group commands through the dispatcher on StoreFixture: creating,
 * listing, reading, updating and deleting stores, grouping stores and filtering by group, listing
 * soft-deleted stores only on request, hiding stores whose joined rows are gone, and the order of
 * the marketplace list. Most tests begin with a seller written directly by the fixture and then
 * work only through ok and err, reading answers as JSON. Direct SQL appears only to build a
 * dangling seller reference that no command can produce. The suite name Stores is shared with
 * store_edits_test.cpp, so both files must keep the one fixture type.
 */
#include <gtest/gtest.h>

#include "services/store_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

// The suite is shared with store_edits_test.cpp: all its tests must use one fixture type.
using Stores = StoreFixture;

TEST_F(Stores, CreateListGetUpdateDelete)
{
    auto seller = add_seller("s1");
    auto first = ok("create_store", {{"input", store_input(seller, US, "  A  ")}}).get<std::string>();
    // A new store id is 36 characters long, the length of a hyphenated UUID.
    EXPECT_EQ(first.size(), 36u);
    // Positional form: seller, marketplace, group, name, currency, status, sort order; this store
    // is paused with sort order -1.
    auto second = ok("create_store", {{"input", Json{seller, DE, nullptr, "B", "EUR", "paused", -1}}});

    auto listed = ok("list_stores");
    ASSERT_EQ(listed.size(), 2u);
    // Sort order first: B (-1) comes before A (0).
    EXPECT_EQ(listed[0]["id"], second);
    EXPECT_EQ(listed[0]["status"], "paused");
    auto a = listed[1];
    // A listed store's keys come in a fixed order: the store's columns first, then the
    // marketplace, group and seller fields joined to it.
    std::vector<std::string> keys;
    for (auto const& [key, value] : a.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "sellerId", "marketplaceId", "groupId", "displayName", "currency",
                                              "status", "sortOrder", "createdAt", "updatedAt", "countryCode",
                                              "marketplaceName", "region", "groupName", "sellerName"}));
    EXPECT_EQ(a["displayName"], "  A  ");  // stored as received
    EXPECT_EQ(a["status"], "active");
    EXPECT_EQ(a["sortOrder"], 0);
    EXPECT_EQ(a["groupId"], nullptr);
    EXPECT_EQ(a["groupName"], nullptr);
    EXPECT_EQ(a["countryCode"], "US");
    EXPECT_EQ(a["marketplaceName"], "美国");
    EXPECT_EQ(a["region"], "NA");
    EXPECT_EQ(a["sellerName"], "s1");
    // get_store answers exactly the object that list_stores gives for the same store.
    EXPECT_EQ(ok("get_store", {{"id", first}}), a);

    // An update replaces the whole row: no status means active again, no sort order 0.
    EXPECT_EQ(ok("update_store", {{"id", second}, {"input", store_input(seller, DE, "B2")}}), Json(nullptr));
    auto updated = ok("get_store", {{"id", second}});
    EXPECT_EQ(updated["displayName"], "B2");
    EXPECT_EQ(updated["status"], "active");
    EXPECT_EQ(updated["sortOrder"], 0);

    EXPECT_EQ(ok("delete_store", {{"id", first}}), Json(nullptr));
    // After a delete, a repeated delete, a get and an update of that id all report the same
    // not-found message.
    EXPECT_EQ(err("delete_store", {{"id", first}}),
              payload("NOT_FOUND", fmt::format("未找到: 店铺 '{}' 不存在", first)));
    EXPECT_EQ(err("get_store", {{"id", first}}), payload("NOT_FOUND", fmt::format("未找到: 店铺 '{}' 不存在", first)));
    EXPECT_EQ(err("update_store", {{"id", first}, {"input", store_input(seller, US, "A")}}),
              payload("NOT_FOUND", fmt::format("未找到: 店铺 '{}' 不存在", first)));
    EXPECT_EQ(ok("list_stores").size(), 1u);
}

TEST_F(Stores, GroupsAndGroupFilter)
{
    auto seller = add_seller("s1");
    // A group name made only of spaces is refused as blank.
    EXPECT_EQ(err("create_store_group", {{"input", {{"name", "  "}}}}),
              payload("INVALID_INPUT", "参数无效: 分组名称不能为空"));
    auto g1 = ok("create_store_group", {{"input", {{"name", " G1 "}}}}).get<std::string>();
    // Positional group input: name, colour, sort order.
    auto g2 = ok("create_store_group", {{"input", Json{"G2", "#f00", -5}}}).get<std::string>();

    auto groups = ok("list_store_groups");
    ASSERT_EQ(groups.size(), 2u);
    // The comparison is on dumped text, so key order counts as well. The timestamps are copied
    // from the answer because they vary. G2 comes first through its sort order of -5.
    EXPECT_EQ(groups[0].dump(), Json({{"id", g2},
                                      {"name", "G2"},
                                      {"color", "#f00"},
                                      {"sortOrder", -5},
                                      {"createdAt", groups[0]["createdAt"]},
                                      {"updatedAt", groups[0]["updatedAt"]}})
                                    .dump());
    // Group names are stored untrimmed, as are store names.
    EXPECT_EQ(groups[1]["name"], " G1 ");
    EXPECT_EQ(groups[1]["color"], nullptr);
    EXPECT_EQ(groups[1]["sortOrder"], 0);

    auto in_g1 = store_input(seller, US, "A");
    in_g1["groupId"] = g1;
    auto a = ok("create_store", {{"input", in_g1}});
    auto b = ok("create_store", {{"input", store_input(seller, US, "B")}});

    // A null groupId means no filter, so both stores are listed.
    EXPECT_EQ(ok("list_stores", {{"groupId", nullptr}}).size(), 2u);
    auto filtered = ok("list_stores", {{"groupId", g1}});
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0]["groupName"], " G1 ");
    // An empty string or an unknown id is a real filter that matches nothing; it does not fall
    // back to listing every store.
    EXPECT_EQ(ok("list_stores", {{"groupId", ""}}), Json::array());
    EXPECT_EQ(ok("list_stores", {{"groupId", "none"}}), Json::array());

    // Updating a group replaces it; an absent colour clears it.
    EXPECT_EQ(ok("update_store_group", {{"id", g2}, {"input", {{"name", "G2b"}}}}), Json(nullptr));
    for (auto const& group : ok("list_store_groups")) {
        if (group["id"] != g2) continue;
        EXPECT_EQ(group["name"], "G2b");
        EXPECT_EQ(group["color"], nullptr);
        EXPECT_EQ(group["sortOrder"], 0);
    }
    EXPECT_EQ(err("update_store_group", {{"id", "x"}, {"input", {{"name", "n"}}}}),
              payload("NOT_FOUND", "未找到: 分组 'x' 不存在"));

    // A soft-deleted group leaves its stores listed without a group name.
    EXPECT_EQ(ok("delete_store_group", {{"id", g1}}), Json(nullptr));
    EXPECT_EQ(err("delete_store_group", {{"id", g1}}),
              payload("NOT_FOUND", fmt::format("未找到: 分组 '{}' 不存在", g1)));
    EXPECT_EQ(err("update_store_group", {{"id", g1}, {"input", {{"name", "n"}}}}),
              payload("NOT_FOUND", fmt::format("未找到: 分组 '{}' 不存在", g1)));
    // The filter still matches the group id kept on the store after the group's soft delete, while
    // the joined group name comes back null.
    auto still = ok("list_stores", {{"groupId", g1}});
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(still[0]["id"], a);
    EXPECT_EQ(still[0]["groupId"], g1);
    EXPECT_EQ(still[0]["groupName"], nullptr);
    EXPECT_EQ(ok("list_store_groups").size(), 1u);
    (void)b;
}

// A soft-deleted store's records stay, in its currency: the list gives such
// stores when asked for them, and only then.
TEST_F(Stores, DeletedStoresAreListedWhenAskedFor)
{
    auto seller = add_seller("s1");
    auto group = ok("create_store_group", {{"input", {{"name", "EU"}}}}).get<std::string>();
    auto de_input = store_input(seller, DE, "DE");
    de_input["currency"] = "EUR";
    de_input["groupId"] = group;
    de_input["sortOrder"] = -1;
    auto de = ok("create_store", {{"input", de_input}}).get<std::string>();
    auto us = add_store(seller, US, "US");
    ok("delete_store", {{"id", de}});

    auto ids = [](Json const& stores) {
        std::vector<std::string> listed;
        for (auto const& store : stores) listed.push_back(store["id"]);
        return listed;
    };
    // An absent, false or null includeDeleted all hide the deleted store.
    for (auto const& args : {Json::object(), Json{{"includeDeleted", false}}, Json{{"includeDeleted", nullptr}}})
        EXPECT_EQ(ids(ok("list_stores", args)), std::vector<std::string>{us}) << args;
    auto all = ok("list_stores", {{"includeDeleted", true}});
    // With deleted stores included, DE comes first through its sort order of -1 and keeps its EUR
    // currency and its group name.
    EXPECT_EQ(ids(all), (std::vector<std::string>{de, us}));
    EXPECT_EQ(all[0]["currency"], "EUR");
    EXPECT_EQ(all[0]["groupName"], "EU");
    // deletedAt is present only on deleted stores; on the others the key is missing rather than
    // null.
    EXPECT_TRUE(all[0]["deletedAt"].is_string()) << all[0];
    EXPECT_FALSE(all[1].contains("deletedAt")) << all[1];
    EXPECT_EQ(ids(ok("list_stores", {{"groupId", group}, {"includeDeleted", true}})), std::vector<std::string>{de});
    EXPECT_EQ(ok("list_stores", {{"groupId", group}}), Json::array());
    // get_store never answers a soft-deleted store, even though the list can show it.
    EXPECT_EQ(err("get_store", {{"id", de}})["code"], "NOT_FOUND");
}

TEST_F(Stores, StoresMissingTheirJoinsAreNotListed)
{
    auto seller = add_seller("s1");
    auto id = ok("create_store", {{"input", store_input(seller, US, "A")}}).get<std::string>();
    // Foreign keys are switched off only long enough to write a seller id with no row behind it,
    // then switched back on.
    db::execute_batch(connection(), "PRAGMA foreign_keys = OFF").value();
    db::execute(connection(), "UPDATE store SET seller_id = 'gone' WHERE id = ?1", {id}).value();
    db::execute_batch(connection(), "PRAGMA foreign_keys = ON").value();
    // A store whose seller row is missing is dropped from the list, and get_store reports it not
    // found, rather than answering with null joins.
    EXPECT_EQ(ok("list_stores"), Json::array());
    EXPECT_EQ(err("get_store", {{"id", id}})["code"], "NOT_FOUND");
}

TEST_F(Stores, MarketplacesInRegionThenCountryOrder)
{
    auto list = ok("list_marketplaces");
    std::vector<std::string> order;
    for (auto const& m : list) order.push_back(m["countryCode"].get<std::string>());
    // The countries are grouped by region and sorted by country code within each group; US is
    // last, at index 8.
    EXPECT_EQ(order, (std::vector<std::string>{"DE", "ES", "FR", "IT", "UK", "JP", "CA", "MX", "US"}));
    // The full text of the US entry fixes both the marketplace fields and their key order.
    EXPECT_EQ(list[8].dump(), R"({"marketplaceId":"ATVPDKIKX0DER","countryCode":"US","name":"美国","region":"NA",)"
                              R"("currency":"USD","domain":"amazon.com"})");
}

}  // namespace
}  // namespace orvanta::test

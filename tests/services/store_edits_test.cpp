// Stores, store groups and seller authorizations created and edited through
// the dispatcher: argument forms, checks in order, and what a refusal leaves.

#include <gtest/gtest.h>

#include "services/store_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

// The suite is shared with stores_test.cpp: all its tests must use one fixture type.
using Stores = StoreFixture;

// StoreArgs holds the argument-decoding checks; these failures come back as plain JSON strings,
// not as coded payloads like validation failures.
class StoreArgs : public StoreFixture {};

TEST_F(StoreArgs, ArrayAndObjectForms)
{
    auto seller = add_seller("s1");
    // The positional form must hold all seven StoreInput fields in order; six elements fail at
    // decoding, before any validation, and the message gives both counts.
    Json short_array = Json{seller, US, nullptr, "A", "USD", nullptr};
    EXPECT_EQ(err("create_store", {{"input", short_array}}),
              Json("invalid args `input` for command `create_store`: invalid length 6, expected struct StoreInput "
                   "with 7 elements"));
    // In the object form, a missing required field is named in the message; here sellerId is
    // absent.
    EXPECT_EQ(err("create_store", {{"input", {{"marketplaceId", US}, {"displayName", "A"}, {"currency", "USD"}}}}),
              Json("invalid args `input` for command `create_store`: missing field `sellerId`"));
    EXPECT_EQ(err("create_store", {{"input", "x"}}),
              Json("invalid args `input` for command `create_store`: invalid type: string \"x\", expected struct "
                   "StoreInput"));
    EXPECT_EQ(err("create_store_group", {{"input", 3}}),
              Json("invalid args `input` for command `create_store_group`: invalid type: integer `3`, expected "
                   "struct StoreGroupInput"));
    // Unknown keys in the object form are ignored rather than refused, so this create succeeds.
    auto extra = store_input(seller, US, "A");
    extra["unknown"] = true;
    ok("create_store", {{"input", extra}});
}

TEST_F(Stores, ValidationOrderAndTexts)
{
    struct Case {
        Json input;
        std::string message;
    };
    // Positions are sellerId, marketplaceId, groupId, displayName, currency, status, sortOrder.
    // Case 1 blanks seller, marketplace and name and gets the name error, so the name is checked
    // first. Case 2 shows that a seller made of an ideographic space counts as blank and is
    // checked before the marketplace.
    std::vector<Case> cases = {
        {Json{"", "", nullptr, " \t ", "USD", nullptr, nullptr}, "店铺名称不能为空"},
        {Json{"\u3000", "", nullptr, "x", "USD", nullptr, nullptr}, "卖家账户不能为空"},
        {Json{"s", " ", nullptr, "x", "USD", nullptr, nullptr}, "站点不能为空"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(err("create_store", {{"input", c.input}}), payload("INVALID_INPUT", "参数无效: " + c.message));
        // update_store on an unknown id still reports the validation error, not NOT_FOUND, so
        // input checks run before the row lookup.
        EXPECT_EQ(err("update_store", {{"id", "nope"}, {"input", c.input}}),
                  payload("INVALID_INPUT", "参数无效: " + c.message));
    }
    EXPECT_EQ(count("store"), 0);
}

TEST_F(Stores, ForeignKeysFailAsDatabaseErrors)
{
    auto seller = add_seller("s1");
    // Unknown seller, marketplace or group references are not checked beforehand; they surface as
    // the database's foreign key failure with this exact text.
    auto fk = payload("DATABASE_ERROR", "数据库错误: FOREIGN KEY constraint failed");
    EXPECT_EQ(err("create_store", {{"input", store_input("no-seller", US, "A")}}), fk);
    EXPECT_EQ(err("create_store", {{"input", store_input(seller, "XX", "A")}}), fk);
    auto grouped = store_input(seller, US, "A");
    grouped["groupId"] = "no-group";
    EXPECT_EQ(err("create_store", {{"input", grouped}}), fk);
    EXPECT_EQ(count("store"), 0);
}

// The default form has a display name with surrounding spaces and secrets containing the word
// "secret", so later checks can search answers and stored text for it.
class Authorization : public StoreFixture {
protected:
    Json form(std::string display_name = " My Shop ", std::string refresh_token = "Atzr|secret-refresh")
    {
        return {{"displayName", display_name},   {"region", "NA"},
                {"marketplaceId", US},           {"currency", "USD"},
                {"lwaClientId", "amzn1.client"}, {"lwaClientSecret", "very-secret \"client\""},
                {"refreshToken", refresh_token}};
    }
};

TEST_F(Authorization, CreatesSealedSellerAccountAndStore)
{
    auto store_id = ok("add_store_authorization", {{"input", form()}}).get<std::string>();
    auto store = ok("get_store", {{"id", store_id}});
    // Unlike create_store, which keeps names as received, authorization trims the display name and
    // reuses it as the seller account's name.
    EXPECT_EQ(store["displayName"], "My Shop");
    EXPECT_EQ(store["sellerName"], "My Shop");
    EXPECT_EQ(store["status"], "active");
    EXPECT_EQ(store["sortOrder"], 0);
    EXPECT_EQ(store["groupId"], nullptr);

    struct Account {
        std::string name, region, status, lwa, sealed;
        std::optional<std::string> partner;
    };
    // The seller_account row is read with SQL because the sealed token reference is not part of
    // any command's answer.
    auto account =
        db::query_one<Account>(connection(),
                               "SELECT name, region, status, lwa_app_id, refresh_token_ref, selling_partner_id "
                               "FROM seller_account WHERE id = ?1",
                               {store["sellerId"].get<std::string>()},
                               [](db::Row const& row) -> Result<Account> {
                                   return Account{TRY(row.text("name")),
                                                  TRY(row.text("region")),
                                                  TRY(row.text("status")),
                                                  TRY(row.text("lwa_app_id")),
                                                  TRY(row.text("refresh_token_ref")),
                                                  TRY(row.opt_text("selling_partner_id"))};
                               })
            .value();
    EXPECT_EQ(account.name, "My Shop");
    EXPECT_EQ(account.region, "NA");
    EXPECT_EQ(account.status, "active");
    EXPECT_EQ(account.lwa, "amzn1.client");
    EXPECT_EQ(account.partner, std::nullopt);
    // The stored reference holds no plaintext; the client secret and refresh token are sealed
    // together as one JSON object that the app's vault decrypts.
    EXPECT_EQ(account.sealed.find("secret"), std::string::npos);
    EXPECT_EQ(m_state->vault.decrypt(account.sealed).value(),
              R"({"clientSecret":"very-secret \"client\"","refreshToken":"Atzr|secret-refresh"})");
}

TEST_F(Authorization, ValidatesInOrderAndWritesNothing)
{
    // Both the name and the refresh token are blank here, and the name error wins, so the name is
    // checked first.
    EXPECT_EQ(err("add_store_authorization", {{"input", form(" ", " ")}}),
              payload("INVALID_INPUT", "参数无效: 店铺名称不能为空"));
    EXPECT_EQ(err("add_store_authorization", {{"input", form("Shop", "\n")}}),
              payload("INVALID_INPUT", "参数无效: refresh token 不能为空"));
    auto no_marketplace = form();
    no_marketplace["marketplaceId"] = "";
    no_marketplace["refreshToken"] = "";
    // With both the marketplace and the refresh token empty, the token error wins: here the token
    // is checked before the marketplace.
    EXPECT_EQ(err("add_store_authorization", {{"input", no_marketplace}}),
              payload("INVALID_INPUT", "参数无效: refresh token 不能为空"));
    no_marketplace["refreshToken"] = "t";
    EXPECT_EQ(err("add_store_authorization", {{"input", no_marketplace}}),
              payload("INVALID_INPUT", "参数无效: 站点不能为空"));
    auto missing = form();
    missing.erase("lwaClientSecret");
    // A missing field fails at decoding with a plain string, before any of the checks above.
    EXPECT_EQ(err("add_store_authorization", {{"input", missing}}),
              Json("invalid args `input` for command `add_store_authorization`: missing field `lwaClientSecret`"));
    EXPECT_EQ(count("seller_account"), 0);
    EXPECT_EQ(count("store"), 0);
}

TEST_F(Authorization, FailedStoreLeavesNoSellerAccountAndNoSecret)
{
    auto unknown_marketplace = form();
    unknown_marketplace["marketplaceId"] = "NOPE";
    // The unknown marketplace fails the store insert; the seller account count afterwards shows
    // that the account write is undone with it.
    auto rejected = err("add_store_authorization", {{"input", unknown_marketplace}});
    EXPECT_EQ(rejected, payload("DATABASE_ERROR", "数据库错误: FOREIGN KEY constraint failed"));
    // The refusal text carries none of the submitted secrets.
    EXPECT_EQ(rejected.dump().find("secret"), std::string::npos);
    EXPECT_EQ(count("seller_account"), 0);

    auto unknown_group = form();
    unknown_group["groupId"] = "no-group";
    // An unknown group fails the same way and also leaves no rows.
    EXPECT_EQ(err("add_store_authorization", {{"input", unknown_group}})["code"], "DATABASE_ERROR");
    EXPECT_EQ(count("seller_account"), 0);
    EXPECT_EQ(count("store"), 0);

    // A live group is taken as given.
    auto group = ok("create_store_group", {{"input", {{"name", "G"}}}}).get<std::string>();
    auto grouped = form();
    grouped["groupId"] = group;
    auto id = ok("add_store_authorization", {{"input", grouped}});
    // The id answer is already a JSON string and is passed back to get_store unchanged.
    EXPECT_EQ(ok("get_store", {{"id", id}})["groupName"], "G");
}

}  // namespace
}  // namespace orvanta::test

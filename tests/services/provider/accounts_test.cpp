// Provider accounts saved, listed and deleted through the dispatcher: the key
// is sealed and never answered.

#include <gtest/gtest.h>

#include "services/provider/provider_accounts_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;
// The suite is shared with models_test.cpp: all its tests must use one fixture type.
using ProviderCommands = ProviderAccountsFixture;

// The key is sent with surrounding spaces and a newline. The listing has no apiKey field, only a
// hasKey flag, and extra is stored as the JSON text it was given.
TEST_F(ProviderCommands, AccountKeyIsSealedAndNeverAnswered)
{
    auto id = save_account({{"name", "Main"},
                            {"protocol", "openai"},
                            {"apiKey", std::string("  ") + SECRET + "\n"},
                            {"extra", R"({"presetKey":"openai"})"}});
    auto listed = ok("list_provider_accounts");
    ASSERT_EQ(listed.size(), 1u);
    std::vector<std::string> keys;
    for (auto const& [key, value] : listed[0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "endpoint", "protocol", "extra", "hasKey", "createdAt",
                                              "updatedAt"}));
    EXPECT_EQ(listed[0]["hasKey"], true);
    EXPECT_TRUE(listed[0]["endpoint"].is_null());
    // The plaintext appears nowhere in the serialized row, not only outside the named fields.
    EXPECT_EQ(listed[0].dump().find(SECRET), std::string::npos);

    auto sealed = stored_key(id);
    // The stored value is not the plaintext, but the app's vault opens it back to the trimmed
    // secret.
    EXPECT_EQ(sealed.find(SECRET), std::string::npos);
    EXPECT_EQ(m_state->vault.decrypt(sealed), std::string(SECRET));  // stored trimmed

    // Saved again without a key, or with a blank one: the key stays.
    save_account({{"id", id}, {"name", "Renamed"}, {"protocol", "anthropic"}, {"endpoint", "http://x"}});
    save_account({{"id", id}, {"name", "Renamed"}, {"protocol", "anthropic"}, {"apiKey", " \u3000"}});
    // The sealed value is unchanged byte for byte, so a missing or blank key leaves the stored one
    // as it is instead of sealing it again.
    EXPECT_EQ(stored_key(id), sealed);
    auto renamed = account(id);
    EXPECT_EQ(renamed["name"], "Renamed");
    EXPECT_EQ(renamed["hasKey"], true);
    EXPECT_TRUE(renamed["endpoint"].is_null());  // a left-out endpoint replaces the stored one
    // A left-out extra is cleared in the same way as the endpoint.
    EXPECT_TRUE(renamed["extra"].is_null());

    // A new key replaces it.
    save_account({{"id", id}, {"name", "Renamed"}, {"protocol", "anthropic"}, {"apiKey", "sk-2"}});
    EXPECT_EQ(m_state->vault.decrypt(stored_key(id)), std::string("sk-2"));

    // A new account with a blank key has none; the positional form works too.
    auto bare =
        ok("save_provider_account", {{"input", Json::array({nullptr, "Bare", nullptr, "openai", nullptr, "  "})}});
    EXPECT_EQ(account(bare)["hasKey"], false);
    // The key column stays empty; the fixture reports an empty column as "<null>".
    EXPECT_EQ(stored_key(bare), "<null>");
}

TEST_F(ProviderCommands, AccountRefusals)
{
    struct Case {
        Json input;
        Json expected;
    };
    // The blank name is reported although the protocol is also bogus, so the name is checked
    // first. Protocols match case-sensitively, so "OpenAI" is refused.
    for (auto const& c : std::vector<Case>{
             {{{"name", " \t"}, {"protocol", "bogus"}}, payload("INVALID_INPUT", "参数无效: 账号名称不能为空")},
             {{{"name", "A"}, {"protocol", "OpenAI"}},
              payload("INVALID_INPUT", "参数无效: 未知协议: OpenAI（仅支持 anthropic / openai）")},
             {{{"name", "A"}, {"protocol", ""}},
              payload("INVALID_INPUT", "参数无效: 未知协议: （仅支持 anthropic / openai）")},
         }) {
        EXPECT_EQ(err("save_provider_account", {{"input", c.input}}), c.expected);
    }
    EXPECT_EQ(err("save_provider_account", {{"input", {{"protocol", "openai"}}}}),
              "invalid args `input` for command `save_provider_account`: missing field `name`");
    // The positional form needs exactly six elements, including the trailing key.
    EXPECT_EQ(err("save_provider_account", {{"input", Json::array({nullptr, "A", nullptr, "openai", nullptr})}}),
              "invalid args `input` for command `save_provider_account`: "
              "invalid length 5, expected struct ProviderAccountInput with 6 elements");
    // None of the refused inputs created an account.
    EXPECT_TRUE(ok("list_provider_accounts").empty());
}

TEST_F(ProviderCommands, DeletingAnAccountDeletesItsModels)
{
    auto a = save_account({{"name", "A"}, {"protocol", "openai"}});
    auto b = save_account({{"name", "B"}, {"protocol", "openai"}});
    save_model(a, "chat");
    save_model(a, "image");
    auto kept = save_model(b, "chat");
    // Deleting answers null and removes only the deleted account's models; account b's model
    // survives.
    EXPECT_TRUE(ok("delete_provider_account", {{"id", a}}).is_null());
    EXPECT_TRUE(ok("list_ai_models", {{"accountId", a}}).empty());
    auto rest = ok("list_ai_models");
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0]["id"], kept);
    // An unknown id is not an error and leaves the other account in place.
    EXPECT_TRUE(ok("delete_provider_account", {{"id", "nobody"}}).is_null());
    EXPECT_EQ(ok("list_provider_accounts").size(), 1u);
}

}  // namespace
}  // namespace orvanta::test

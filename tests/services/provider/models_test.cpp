// Models saved under provider accounts through the dispatcher: checks, listing
// order, defaults and enabling.

#include <gtest/gtest.h>

#include "services/provider/provider_accounts_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;
// The suite is shared with accounts_test.cpp: all its tests must use one fixture type.
using ProviderCommands = ProviderAccountsFixture;

TEST_F(ProviderCommands, SavingModels)
{
    auto a = save_account({{"name", "A"}, {"protocol", "openai"}});
    auto b = save_account({{"name", "B"}, {"protocol", "openai"}});

    struct Case {
        Json input;
        Json expected;
    };
    // Checks run in a fixed order: a blank model id is reported before the capitalized kind, and
    // the kind before the missing account. Only the third case reaches the account lookup, and
    // kinds are matched case-sensitively.
    for (auto const& c : std::vector<Case>{
             {{{"accountId", "ghost"}, {"kind", "Chat"}, {"model", "  "}},
              payload("INVALID_INPUT", "参数无效: 模型 id 不能为空")},
             {{{"accountId", "ghost"}, {"kind", "Chat"}, {"model", "m"}},
              payload("INVALID_INPUT", "参数无效: 未知模型类型: Chat")},
             {{{"accountId", "ghost"}, {"kind", "chat"}, {"model", "m"}},
              payload("NOT_FOUND", "未找到: 账号不存在: ghost")},
         }) {
        EXPECT_EQ(err("save_ai_model", {{"input", c.input}}), c.expected);
    }
    // None of the refused saves left a row behind.
    EXPECT_TRUE(ok("list_ai_models").empty());

    // params is kept as the given text even though it is not JSON.
    auto id = save_model(a, "tts", {{"displayName", "Voice"}, {"params", "not json"}});
    auto saved = model(id);
    std::vector<std::string> keys;
    for (auto const& [key, value] : saved.items()) keys.push_back(key);
    // A listed model carries exactly these keys, in this order.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "accountId", "kind", "model", "displayName", "enabled", "isDefault",
                                              "params", "extra", "createdAt", "updatedAt"}));
    // A newly saved model starts enabled and not default.
    EXPECT_EQ(saved["enabled"], true);
    EXPECT_EQ(saved["isDefault"], false);
    EXPECT_EQ(saved["params"], "not json");

    // An update keeps the model under its account, but the new account must exist.
    EXPECT_EQ(err("save_ai_model", {{"input", {{"id", id}, {"accountId", "ghost"}, {"kind", "chat"}, {"model", "x"}}}}),
              payload("NOT_FOUND", "未找到: 账号不存在: ghost"));
    // The update answers the same id, but the model stays under account a. Kind and model are
    // replaced, and the omitted displayName becomes null.
    EXPECT_EQ(ok("save_ai_model", {{"input", {{"id", id}, {"accountId", b}, {"kind", "chat"}, {"model", "x"}}}}), id);
    auto updated = model(id);
    EXPECT_EQ(updated["accountId"], a);
    EXPECT_EQ(updated["kind"], "chat");
    EXPECT_TRUE(updated["displayName"].is_null());

    // Listed by kind, then creation; filtered by account.
    save_model(b, "asr");
    save_model(a, "vision");
    std::vector<std::string> kinds;
    // Kinds come back sorted (asr, chat, vision) whatever their creation order. Filtering by b
    // gives only its asr model, since the updated model stayed under a. A null accountId applies
    // no filter.
    for (auto const& m : ok("list_ai_models")) kinds.push_back(m["kind"]);
    EXPECT_EQ(kinds, (std::vector<std::string>{"asr", "chat", "vision"}));
    EXPECT_EQ(ok("list_ai_models", {{"accountId", b}}).size(), 1u);
    EXPECT_EQ(ok("list_ai_models", {{"accountId", nullptr}}).size(), 3u);
}

TEST_F(ProviderCommands, DefaultsAndEnabling)
{
    auto a = save_account({{"name", "A"}, {"protocol", "openai"}});
    auto first = save_model(a, "chat");
    auto second = save_model(a, "chat");
    auto image = save_model(a, "image");
    // Two enabled chat models exist, yet none is active until one is marked default.
    EXPECT_TRUE(ok("get_active_ai_model", {{"kind", "chat"}}).is_null());

    ok("set_default_ai_model", {{"id", image}});
    // Defaults are per kind: marking second below clears first's flag but leaves image's.
    ok("set_default_ai_model", {{"id", first}});
    ok("set_ai_model_enabled", {{"id", second}, {"enabled", false}});
    ok("set_default_ai_model", {{"id", second}});  // also enables it
    EXPECT_EQ(model(first)["isDefault"], false);
    EXPECT_EQ(model(second)["isDefault"], true);
    EXPECT_EQ(model(second)["enabled"], true);
    EXPECT_EQ(model(image)["isDefault"], true);
    EXPECT_EQ(ok("get_active_ai_model", {{"kind", "chat"}})["id"], second);

    // An unknown id fails and leaves the current default in place.
    EXPECT_EQ(err("set_default_ai_model", {{"id", "ghost"}}), payload("NOT_FOUND", "未找到: 模型不存在: ghost"));
    EXPECT_EQ(model(second)["isDefault"], true);

    // A disabled default keeps its flag but is no longer the active model.
    EXPECT_TRUE(ok("set_ai_model_enabled", {{"id", second}, {"enabled", false}}).is_null());
    EXPECT_EQ(model(second)["isDefault"], true);
    EXPECT_TRUE(ok("get_active_ai_model", {{"kind", "chat"}}).is_null());
    // An unknown kind answers null rather than an error, and enabling an unknown id is a silent
    // no-op.
    EXPECT_TRUE(ok("get_active_ai_model", {{"kind", "nonsense"}}).is_null());
    EXPECT_TRUE(ok("set_ai_model_enabled", {{"id", "ghost"}, {"enabled", true}}).is_null());

    // Deleting is idempotent: a second delete of the same id also answers null.
    EXPECT_TRUE(ok("delete_ai_model", {{"id", image}}).is_null());
    EXPECT_TRUE(ok("delete_ai_model", {{"id", image}}).is_null());
    EXPECT_TRUE(model(image).is_null());
}

}  // namespace
}  // namespace orvanta::test

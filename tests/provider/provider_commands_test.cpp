// Provider account and model commands, and the two connection tests, called
// through the real dispatcher against a migrated database and a local server.

#include <gtest/gtest.h>

#include "provider/local_server.hpp"
#include "services/provider/chat_config.hpp"
#include "services/provider/llm.hpp"
#include "support/app_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

// Drives the provider account, AI model and connection-test commands through the fixture's ok and
// err helpers, and reads the stored rows straight from SQLite where the command answers hide them.
// ProviderCommands adds helpers that save accounts and models and then find them again by id in
// the list commands. ConnectionTests extends it with a LocalServer whose recorded requests show
// what each connection test sent. Model parameter parsing is checked on its own, without the
// fixture. SECRET is the API key whose plaintext must not show up in listings or in the sealed
// column.
constexpr auto SECRET = "sk-very-secret-123";

class ProviderCommands : public AppFixture {
protected:
    // Returns the id the command answers, which later lookups and model saves reuse.
    std::string save_account(Json input) { return ok("save_provider_account", {{"input", std::move(input)}}); }

    std::string save_model(std::string const& account_id, std::string const& kind, Json extra = Json::object())
    {
        // The model id is built from the kind, so kind "reasoning" gives "reasoning-model", which
        // the connection tests expect in request bodies; entries in extra add fields or overwrite
        // these.
        Json input = {{"accountId", account_id}, {"kind", kind}, {"model", kind + "-model"}};
        for (auto const& [key, value] : extra.items()) input[key] = value;
        return ok("save_ai_model", {{"input", input}});
    }

    // Scans the full listing and returns null when no row has the id, so a missing account can be
    // checked with is_null.
    Json account(std::string const& id)
    {
        for (auto const& a : ok("list_provider_accounts"))
            if (a["id"] == id) return a;
        return nullptr;
    }

    Json model(std::string const& id)
    {
        for (auto const& m : ok("list_ai_models"))
            if (m["id"] == id) return m;
        return nullptr;
    }

    // Reads the sealed column directly because the listing only exposes hasKey.
    std::string stored_key(std::string const& id)
    {
        SQLite::Statement query(connection(), "SELECT api_key_enc FROM provider_account WHERE id = ?1");
        query.bind(1, id);
        // Answers "<null>" both for a NULL column and for a missing row, so a keyless account
        // compares as a plain string.
        return query.executeStep() && !query.getColumn(0).isNull() ? query.getColumn(0).getString() : "<null>";
    }
};

TEST_F(ProviderCommands, AccountKeyIsSealedAndNeverAnswered)
{
    // The key is padded with spaces and a newline to show that it is trimmed before sealing.
    auto id = save_account({{"name", "Main"},
                            {"protocol", "openai"},
                            {"apiKey", std::string("  ") + SECRET + "\n"},
                            {"extra", R"({"presetKey":"openai"})"}});
    auto listed = ok("list_provider_accounts");
    ASSERT_EQ(listed.size(), 1u);
    std::vector<std::string> keys;
    for (auto const& [key, value] : listed[0].items()) keys.push_back(key);
    // The exact field list, in order, is part of the answer, and it has hasKey but no key field.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "endpoint", "protocol", "extra", "hasKey", "createdAt",
                                              "updatedAt"}));
    EXPECT_EQ(listed[0]["hasKey"], true);
    EXPECT_TRUE(listed[0]["endpoint"].is_null());
    EXPECT_EQ(listed[0].dump().find(SECRET), std::string::npos);

    auto sealed = stored_key(id);
    // The ciphertext does not contain the plaintext, yet the vault opens it back to the trimmed
    // key.
    EXPECT_EQ(sealed.find(SECRET), std::string::npos);
    EXPECT_EQ(m_state->vault.decrypt(sealed), std::string(SECRET));  // stored trimmed

    // Saved again without a key, or with a blank one: the key stays.
    save_account({{"id", id}, {"name", "Renamed"}, {"protocol", "anthropic"}, {"endpoint", "http://x"}});
    // U+3000 is an ideographic space, so non-ASCII whitespace also counts as a blank key that
    // keeps the stored one.
    save_account({{"id", id}, {"name", "Renamed"}, {"protocol", "anthropic"}, {"apiKey", " \u3000"}});
    // Equal ciphertext shows neither save re-sealed the key.
    EXPECT_EQ(stored_key(id), sealed);
    auto renamed = account(id);
    EXPECT_EQ(renamed["name"], "Renamed");
    EXPECT_EQ(renamed["hasKey"], true);
    EXPECT_TRUE(renamed["endpoint"].is_null());  // a left-out endpoint replaces the stored one
    EXPECT_TRUE(renamed["extra"].is_null());

    // A new key replaces it.
    save_account({{"id", id}, {"name", "Renamed"}, {"protocol", "anthropic"}, {"apiKey", "sk-2"}});
    EXPECT_EQ(m_state->vault.decrypt(stored_key(id)), std::string("sk-2"));

    // A new account with a blank key has none; the positional form works too.
    auto bare =
        ok("save_provider_account", {{"input", Json::array({nullptr, "Bare", nullptr, "openai", nullptr, "  "})}});
    EXPECT_EQ(account(bare)["hasKey"], false);
    EXPECT_EQ(stored_key(bare), "<null>");
}

TEST_F(ProviderCommands, AccountRefusals)
{
    struct Case {
        Json input;
        Json expected;
    };
    // The first case reports the blank name although the protocol is also wrong, so the name is
    // checked first; "OpenAI" shows the protocol match is case-sensitive.
    for (auto const& c : std::vector<Case>{
             {{{"name", " \t"}, {"protocol", "bogus"}}, payload("INVALID_INPUT", "参数无效: 账号名称不能为空")},
             {{{"name", "A"}, {"protocol", "OpenAI"}},
              payload("INVALID_INPUT", "参数无效: 未知协议: OpenAI（仅支持 anthropic / openai）")},
             {{{"name", "A"}, {"protocol", ""}},
              payload("INVALID_INPUT", "参数无效: 未知协议: （仅支持 anthropic / openai）")},
         }) {
        EXPECT_EQ(err("save_provider_account", {{"input", c.input}}), c.expected);
    }
    // A missing field fails while the arguments are decoded, so the answer is a plain string
    // rather than an INVALID_INPUT payload.
    EXPECT_EQ(err("save_provider_account", {{"input", {{"protocol", "openai"}}}}),
              "invalid args `input` for command `save_provider_account`: missing field `name`");
    // Five elements instead of six is refused as a length error.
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
    // Deleting an account also removes every model under it, while models of other accounts stay.
    EXPECT_TRUE(ok("delete_provider_account", {{"id", a}}).is_null());
    EXPECT_TRUE(ok("list_ai_models", {{"accountId", a}}).empty());
    auto rest = ok("list_ai_models");
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0]["id"], kept);
    // An unknown id answers null rather than an error and leaves the other account in place.
    EXPECT_TRUE(ok("delete_provider_account", {{"id", "nobody"}}).is_null());
    EXPECT_EQ(ok("list_provider_accounts").size(), 1u);
}

TEST_F(ProviderCommands, SavingModels)
{
    auto a = save_account({{"name", "A"}, {"protocol", "openai"}});
    auto b = save_account({{"name", "B"}, {"protocol", "openai"}});

    struct Case {
        Json input;
        Json expected;
    };
    // The cases fix the check order: a blank model id wins over a bad kind and an unknown account,
    // the kind match is case-sensitive ("Chat"), and account existence is checked last.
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
    EXPECT_TRUE(ok("list_ai_models").empty());

    // Params that are not JSON are still stored exactly as given.
    auto id = save_model(a, "tts", {{"displayName", "Voice"}, {"params", "not json"}});
    auto saved = model(id);
    std::vector<std::string> keys;
    for (auto const& [key, value] : saved.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "accountId", "kind", "model", "displayName", "enabled", "isDefault",
                                              "params", "extra", "createdAt", "updatedAt"}));
    // A new model starts enabled and not default.
    EXPECT_EQ(saved["enabled"], true);
    EXPECT_EQ(saved["isDefault"], false);
    EXPECT_EQ(saved["params"], "not json");

    // An update keeps the model under its account, but the new account must exist.
    EXPECT_EQ(err("save_ai_model", {{"input", {{"id", id}, {"accountId", "ghost"}, {"kind", "chat"}, {"model", "x"}}}}),
              payload("NOT_FOUND", "未找到: 账号不存在: ghost"));
    // The update answers the same id and accepts an existing other account, yet the model stays
    // under account a.
    EXPECT_EQ(ok("save_ai_model", {{"input", {{"id", id}, {"accountId", b}, {"kind", "chat"}, {"model", "x"}}}}), id);
    auto updated = model(id);
    EXPECT_EQ(updated["accountId"], a);
    EXPECT_EQ(updated["kind"], "chat");
    // A display name left out of an update is cleared, not kept.
    EXPECT_TRUE(updated["displayName"].is_null());

    // Listed by kind, then creation; filtered by account.
    save_model(b, "asr");
    save_model(a, "vision");
    std::vector<std::string> kinds;
    for (auto const& m : ok("list_ai_models")) kinds.push_back(m["kind"]);
    // The models are the updated chat under a, asr under b and vision under a, ordered here by
    // kind name.
    EXPECT_EQ(kinds, (std::vector<std::string>{"asr", "chat", "vision"}));
    // Only the asr model belongs to b, because the updated model stayed under a.
    EXPECT_EQ(ok("list_ai_models", {{"accountId", b}}).size(), 1u);
    // A null account id means no filter, so all three models are listed.
    EXPECT_EQ(ok("list_ai_models", {{"accountId", nullptr}}).size(), 3u);
}

TEST_F(ProviderCommands, DefaultsAndEnabling)
{
    auto a = save_account({{"name", "A"}, {"protocol", "openai"}});
    auto first = save_model(a, "chat");
    auto second = save_model(a, "chat");
    auto image = save_model(a, "image");
    // Enabled models without a default give no active model.
    EXPECT_TRUE(ok("get_active_ai_model", {{"kind", "chat"}}).is_null());

    // Defaults are per kind: making first the chat default later does not clear image's flag.
    ok("set_default_ai_model", {{"id", image}});
    ok("set_default_ai_model", {{"id", first}});
    ok("set_ai_model_enabled", {{"id", second}, {"enabled", false}});
    ok("set_default_ai_model", {{"id", second}});  // also enables it
    EXPECT_EQ(model(first)["isDefault"], false);
    EXPECT_EQ(model(second)["isDefault"], true);
    EXPECT_EQ(model(second)["enabled"], true);
    EXPECT_EQ(model(image)["isDefault"], true);
    EXPECT_EQ(ok("get_active_ai_model", {{"kind", "chat"}})["id"], second);

    // An unknown id is refused and leaves the current default untouched.
    EXPECT_EQ(err("set_default_ai_model", {{"id", "ghost"}}), payload("NOT_FOUND", "未找到: 模型不存在: ghost"));
    EXPECT_EQ(model(second)["isDefault"], true);

    // A disabled default keeps its flag but is no longer the active model.
    EXPECT_TRUE(ok("set_ai_model_enabled", {{"id", second}, {"enabled", false}}).is_null());
    EXPECT_EQ(model(second)["isDefault"], true);
    EXPECT_TRUE(ok("get_active_ai_model", {{"kind", "chat"}}).is_null());
    // An unknown kind answers null, not an error, as does enabling an unknown model.
    EXPECT_TRUE(ok("get_active_ai_model", {{"kind", "nonsense"}}).is_null());
    EXPECT_TRUE(ok("set_ai_model_enabled", {{"id", "ghost"}, {"enabled", true}}).is_null());

    EXPECT_TRUE(ok("delete_ai_model", {{"id", image}}).is_null());
    // Deleting the same id a second time still answers null.
    EXPECT_TRUE(ok("delete_ai_model", {{"id", image}}).is_null());
    EXPECT_TRUE(model(image).is_null());
}

TEST(ModelParams, OnlyWellFormedValuesApply)
{
    struct Case {
        std::optional<std::string> params;
        std::optional<double> temperature;
        std::optional<uint32_t> max_tokens;
    };
    // Integer 1 is read as a temperature of 1.0, while a quoted number or a max_tokens written as
    // 4096.0 is ignored; max_tokens must fit a uint32, so 4294967295 applies and 4294967296 leaves
    // it unset; an array, text that is not JSON or no params at all yield neither value.
    for (auto const& c : std::vector<Case>{
             {R"({"temperature": 1, "max_tokens": 4096})", 1.0, 4096},
             {R"({"temperature": 0.25, "other": true})", 0.25, std::nullopt},
             {R"({"temperature": "0.7", "max_tokens": 4096.0})", std::nullopt, std::nullopt},
             {R"({"max_tokens": -1})", std::nullopt, std::nullopt},
             {R"({"max_tokens": 4294967295})", std::nullopt, 4294967295u},
             {R"({"max_tokens": 4294967296})", std::nullopt, std::nullopt},  // never wrapped
             {R"({"max_tokens": null})", std::nullopt, std::nullopt},
             {R"([1, 2])", std::nullopt, std::nullopt},
             {"not json", std::nullopt, std::nullopt},
             {std::nullopt, std::nullopt, std::nullopt},
         }) {
        auto params = provider::parse_model_params(c.params);
        // The raw params are streamed with each failure so the failing case can be told apart.
        EXPECT_EQ(params.temperature, c.temperature) << c.params.value_or("<none>");
        EXPECT_EQ(params.max_tokens, c.max_tokens) << c.params.value_or("<none>");
    }
}

class ConnectionTests : public ProviderCommands {
protected:
    // Resets the default bases after each test so bases pointed at this test's server do not carry
    // over into later tests.
    ~ConnectionTests() override { provider::llm::set_default_bases({}); }

    // Accounts point at the local server's /v1 path; passing nullopt leaves the key out so the
    // account has none.
    std::string account_at(std::string const& protocol, std::optional<std::string> key = SECRET)
    {
        Json input = {{"name", "Acc"}, {"protocol", protocol}, {"endpoint", server.base() + "/v1"}};
        if (key) input["apiKey"] = *key;
        return save_account(input);
    }

    LocalServer server;
};

TEST_F(ConnectionTests, ProviderConfigRefusalsComeBeforeAnyRequest)
{
    // A whitespace-only key is refused, and an anthropic test needs a non-blank model because it
    // has no probe endpoint.
    EXPECT_EQ(err("test_provider_config", {{"protocol", "openai"}, {"apiKey", " "}}),
              payload("INVALID_INPUT", "参数无效: 请先填写 API Key 再测试"));
    EXPECT_EQ(err("test_provider_config", {{"protocol", "anthropic"}, {"apiKey", "k"}, {"model", "  "}}),
              payload("INVALID_INPUT", "参数无效: Anthropic 无 /models 探测端点，请指定一个测试模型 id 再测"));
    // A missing apiKey fails while the arguments are decoded, answered as a plain string.
    EXPECT_EQ(err("test_provider_config", {{"protocol", "openai"}}),
              "invalid args `apiKey` for command `test_provider_config`: "
              "command test_provider_config missing required key apiKey");
    // None of the refusals reached the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ConnectionTests, ProviderConfigProbesOrChats)
{
    // The openai base carries /v1 so an empty endpoint resolves to the same paths as the saved
    // accounts.
    provider::llm::set_default_bases({.anthropic = server.base(), .openai = server.base() + "/v1"});
    server.answer(200, R"({"data":[]})");
    // Any protocol but "anthropic" is probed, the model ignored; an empty endpoint takes the default base.
    for (auto const& protocol : {"openai", "deepseek", "Anthropic"})
        EXPECT_EQ(ok("test_provider_config",
                     {{"protocol", protocol}, {"endpoint", ""}, {"apiKey", " k"}, {"model", "ignored"}}),
                  "连接成功（/models 可访问）");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    // With an empty endpoint the probe goes to the default openai base plus /models.
    EXPECT_EQ(seen[0].path, "/v1/models");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer  k");  // the typed key, untrimmed

    // The reply is 104 characters; trimmed it is 100 'p's, and the answer keeps the first 60
    // followed by "…".
    std::string reply = "  " + std::string(100, 'p') + "  ";
    server.answer(200, Json{{"content", Json::array({{{"text", reply}}})}}.dump());
    EXPECT_EQ(ok("test_provider_config", {{"protocol", "anthropic"}, {"apiKey", "k"}, {"model", "claude"}}),
              "连接成功：" + std::string(60, 'p') + "…");
    // With no endpoint, the anthropic chat goes to the default anthropic base plus /v1/messages.
    auto chat = server.requests().back();
    EXPECT_EQ(chat.path, "/v1/messages");
    // Without params the request asks for 8192 max tokens and sends no temperature; the body's
    // keys come out sorted.
    EXPECT_EQ(chat.body,
              R"({"max_tokens":8192,"messages":[{"content":"Reply with the single word: pong","role":"user"}],)"
              R"("model":"claude"})");

    // A non-success status becomes an INTERNAL error carrying the status code and the response
    // body.
    server.answer(401, "bad key");
    EXPECT_EQ(err("test_provider_config", {{"protocol", "openai"}, {"endpoint", server.base()}, {"apiKey", "k"}}),
              payload("INTERNAL", "连接失败 401：bad key"));
}

TEST_F(ConnectionTests, ModelConnection)
{
    // An unknown model is refused before any account is read.
    EXPECT_EQ(err("test_model_connection", {{"modelId", "ghost"}}), payload("NOT_FOUND", "未找到: 模型不存在: ghost"));

    auto openai = account_at("openai");
    auto reasoning = save_model(openai, "reasoning", {{"params", R"({"temperature":0.5,"max_tokens":64})"}});
    ok("set_ai_model_enabled", {{"id", reasoning}, {"enabled", false}});  // tested all the same
    // The reply " pong\n" is trimmed to "pong" in the answer.
    server.answer(200, R"({"choices":[{"message":{"content":" pong\n"}}]})");
    EXPECT_EQ(ok("test_model_connection", {{"modelId", reasoning}}), "连接成功：pong");
    auto chat = server.requests().back();
    EXPECT_EQ(chat.path, "/v1/chat/completions");
    // The key sent is the one decrypted from the account.
    EXPECT_EQ(chat.header("Authorization"), std::string("Bearer ") + SECRET);
    // The stored params supply max_tokens 64 and temperature 0.5 instead of the defaults.
    EXPECT_EQ(chat.body,
              R"({"max_tokens":64,"messages":[{"content":"Reply with the single word: pong","role":"user"}],)"
              R"("model":"reasoning-model","temperature":0.5})");

    auto image = save_model(openai, "image");
    server.answer(200, "{}");
    // A non-chat kind on openai probes /models, and any 200 answer, even "{}", counts as a
    // success.
    EXPECT_EQ(ok("test_model_connection", {{"modelId", image}}), "连接成功（/models 可访问）");
    EXPECT_EQ(server.requests().back().path, "/v1/models");

    // On "anthropic" a non-chat model is only explained, without a request, once the key opened.
    auto anthropic = account_at("anthropic");
    auto embedding = save_model(anthropic, "embedding");
    // Every later case must leave this request count unchanged.
    auto before = server.requests().size();
    EXPECT_EQ(ok("test_model_connection", {{"modelId", embedding}}),
              "Anthropic 协议无 /models 探测端点；请用对话类模型验证连通性");
    EXPECT_EQ(server.requests().size(), before);

    auto keyless = account_at("anthropic", std::nullopt);
    auto keyless_model = save_model(keyless, "embedding");
    // The keyless account is refused even for a non-chat model, so the key is opened before the
    // kind is looked at.
    EXPECT_EQ(err("test_model_connection", {{"modelId", keyless_model}}),
              payload("INVALID_INPUT", "参数无效: 账号「Acc」未配置 API Key，无法调用"));

    std::array<uint8_t, 32> other_key{};
    // Re-seals the secret with a second vault, so the app's vault cannot open the stored value and
    // the command reports a decryption failure.
    auto foreign = CredentialVault::from_key(other_key).encrypt(SECRET).value();
    db::execute(connection(), "UPDATE provider_account SET api_key_enc = ?1 WHERE id = ?2", {foreign, anthropic})
        .value();
    EXPECT_EQ(err("test_model_connection", {{"modelId", embedding}}),
              payload("INTERNAL", "解密失败（密钥不匹配或数据被篡改）"));

    // Foreign keys are switched off so a model can point at an account that does not exist, then
    // switched back on.
    db::execute(connection(), "PRAGMA foreign_keys = OFF").value();
    db::execute(connection(),
                "INSERT INTO ai_model (id, account_id, kind, model) VALUES ('orphan', 'gone', 'chat', 'm')")
        .value();
    db::execute(connection(), "PRAGMA foreign_keys = ON").value();
    EXPECT_EQ(err("test_model_connection", {{"modelId", "orphan"}}), payload("NOT_FOUND", "未找到: 账号不存在: gone"));
    // None of the explained, keyless, undecryptable or orphaned cases sent a request.
    EXPECT_EQ(server.requests().size(), before);
}

}  // namespace
}  // namespace orvanta::test

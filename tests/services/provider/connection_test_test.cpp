// The two connection tests through the dispatcher against a local server: an
// account as typed in the editor, and a saved model with its stored account and key.

#include <gtest/gtest.h>

#include "services/provider/llm.hpp"
#include "services/provider/provider_accounts_fixture.hpp"
#include "support/local_server.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

class ConnectionTests : public ProviderAccountsFixture {
protected:
    // set_default_bases changes process-wide state; clearing it here keeps one test's server
    // address out of the next test.
    ~ConnectionTests() override { provider::llm::set_default_bases({}); }

    // Saves an account whose endpoint is the local server's /v1. A nullopt key sends no apiKey at
    // all, which leaves the account without one.
    std::string account_at(std::string const& protocol, std::optional<std::string> key = SECRET)
    {
        Json input = {{"name", "Acc"}, {"protocol", protocol}, {"endpoint", server.base() + "/v1"}};
        if (key) input["apiKey"] = *key;
        return save_account(input);
    }

    // Each test gets its own server, so requests() starts empty.
    LocalServer server;
};

TEST_F(ConnectionTests, ProviderConfigRefusalsComeBeforeAnyRequest)
{
    // The single-space key counts as blank, and an anthropic test with a blank model is refused,
    // since that protocol has no probe.
    EXPECT_EQ(err("test_provider_config", {{"protocol", "openai"}, {"apiKey", " "}}),
              payload("INVALID_INPUT", "参数无效: 请先填写 API Key 再测试"));
    EXPECT_EQ(err("test_provider_config", {{"protocol", "anthropic"}, {"apiKey", "k"}, {"model", "  "}}),
              payload("INVALID_INPUT", "参数无效: Anthropic 无 /models 探测端点，请指定一个测试模型 id 再测"));
    EXPECT_EQ(err("test_provider_config", {{"protocol", "openai"}}),
              "invalid args `apiKey` for command `test_provider_config`: "
              "command test_provider_config missing required key apiKey");
    // All three refusals happen before any network call.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ConnectionTests, ProviderConfigProbesOrChats)
{
    // The openai base includes /v1, so its probe path is /v1/models. The anthropic base is the
    // bare address, so its chat path is /v1/messages.
    provider::llm::set_default_bases({.anthropic = server.base(), .openai = server.base() + "/v1"});
    server.answer(200, R"({"data":[]})");
    // Any protocol but "anthropic" is probed, the model ignored; an empty endpoint takes the default base.
    for (auto const& protocol : {"openai", "deepseek", "Anthropic"})
        EXPECT_EQ(ok("test_provider_config",
                     {{"protocol", protocol}, {"endpoint", ""}, {"apiKey", " k"}, {"model", "ignored"}}),
                  "连接成功（/models 可访问）");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path, "/v1/models");
    // "Bearer  k" has two spaces: the typed key is sent with its leading space.
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer  k");  // the typed key, untrimmed

    std::string reply = "  " + std::string(100, 'p') + "  ";
    server.answer(200, Json{{"content", Json::array({{{"text", reply}}})}}.dump());
    EXPECT_EQ(ok("test_provider_config", {{"protocol", "anthropic"}, {"apiKey", "k"}, {"model", "claude"}}),
              "连接成功：" + std::string(60, 'p') + "…");
    auto chat = server.requests().back();
    EXPECT_EQ(chat.path, "/v1/messages");
    // With no max_tokens set, the body carries 8192. Its keys are serialized in alphabetical
    // order.
    EXPECT_EQ(chat.body,
              R"({"max_tokens":8192,"messages":[{"content":"Reply with the single word: pong","role":"user"}],)"
              R"("model":"claude"})");

    server.answer(401, "bad key");
    // The endpoint is the bare address. A non-success status is reported as INTERNAL with the
    // status code and the response body.
    EXPECT_EQ(err("test_provider_config", {{"protocol", "openai"}, {"endpoint", server.base()}, {"apiKey", "k"}}),
              payload("INTERNAL", "连接失败 401：bad key"));
}

TEST_F(ConnectionTests, ModelConnection)
{
    EXPECT_EQ(err("test_model_connection", {{"modelId", "ghost"}}), payload("NOT_FOUND", "未找到: 模型不存在: ghost"));

    auto openai = account_at("openai");
    // The saved temperature and max_tokens go into the chat body, and the key is decrypted from
    // the stored account.
    auto reasoning = save_model(openai, "reasoning", {{"params", R"({"temperature":0.5,"max_tokens":64})"}});
    ok("set_ai_model_enabled", {{"id", reasoning}, {"enabled", false}});  // tested all the same
    server.answer(200, R"({"choices":[{"message":{"content":" pong\n"}}]})");
    // The reply " pong\n" is trimmed before it is shown.
    EXPECT_EQ(ok("test_model_connection", {{"modelId", reasoning}}), "连接成功：pong");
    auto chat = server.requests().back();
    EXPECT_EQ(chat.path, "/v1/chat/completions");
    EXPECT_EQ(chat.header("Authorization"), std::string("Bearer ") + SECRET);
    EXPECT_EQ(chat.body,
              R"({"max_tokens":64,"messages":[{"content":"Reply with the single word: pong","role":"user"}],)"
              R"("model":"reasoning-model","temperature":0.5})");

    auto image = save_model(openai, "image");
    server.answer(200, "{}");
    // On openai an image model is probed through /models rather than chatted with, and any 200
    // body counts as success.
    EXPECT_EQ(ok("test_model_connection", {{"modelId", image}}), "连接成功（/models 可访问）");
    EXPECT_EQ(server.requests().back().path, "/v1/models");

    // On "anthropic" a non-chat model is only explained, without a request, once the key opened.
    auto anthropic = account_at("anthropic");
    auto embedding = save_model(anthropic, "embedding");
    auto before = server.requests().size();
    EXPECT_EQ(ok("test_model_connection", {{"modelId", embedding}}),
              "Anthropic 协议无 /models 探测端点；请用对话类模型验证连通性");
    EXPECT_EQ(server.requests().size(), before);

    auto keyless = account_at("anthropic", std::nullopt);
    auto keyless_model = save_model(keyless, "embedding");
    // A keyless account is refused by its name before the model's kind is looked at.
    EXPECT_EQ(err("test_model_connection", {{"modelId", keyless_model}}),
              payload("INVALID_INPUT", "参数无效: 账号「Acc」未配置 API Key，无法调用"));

    std::array<uint8_t, 32> other_key{};
    // The key is sealed under a different vault key, so the app's vault cannot open it.
    auto foreign = CredentialVault::from_key(other_key).encrypt(SECRET).value();
    db::execute(connection(), "UPDATE provider_account SET api_key_enc = ?1 WHERE id = ?2", {foreign, anthropic})
        .value();
    // The embedding model that was only explained above now fails, which shows the key is opened
    // before the kind is considered.
    EXPECT_EQ(err("test_model_connection", {{"modelId", embedding}}),
              payload("INTERNAL", "解密失败（密钥不匹配或数据被篡改）"));

    // Foreign keys are off just long enough to insert a model whose account does not exist.
    db::execute(connection(), "PRAGMA foreign_keys = OFF").value();
    db::execute(connection(),
                "INSERT INTO ai_model (id, account_id, kind, model) VALUES ('orphan', 'gone', 'chat', 'm')")
        .value();
    db::execute(connection(), "PRAGMA foreign_keys = ON").value();
    EXPECT_EQ(err("test_model_connection", {{"modelId", "orphan"}}), payload("NOT_FOUND", "未找到: 账号不存在: gone"));
    // No request was made since the anthropic model was first tested.
    EXPECT_EQ(server.requests().size(), before);
}

}  // namespace
}  // namespace orvanta::test

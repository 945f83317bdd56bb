// The chat client against a real HTTP server on 127.0.0.1: request bytes and
// headers of both protocols, reply handling, failures and their texts.

#include <gtest/gtest.h>

#include "services/provider/llm.hpp"
#include "support/local_server.hpp"

namespace orvanta::provider {
namespace {

using test::LocalServer;
using test::ShortTimeout;

// Every test starts from this config: key "sk-test", model "m-1", and no temperature or token
// limit. Only the fields a test sets afterwards change the request bytes it checks.
ChatConfig config_for(std::string protocol, std::optional<std::string> endpoint)
{
    return ChatConfig{.protocol = std::move(protocol),
                      .endpoint = std::move(endpoint),
                      .api_key = "sk-test",
                      .model = "m-1",
                      .temperature = std::nullopt,
                      .max_tokens = std::nullopt};
}

// Expects a failure and returns its displayed text. gtest evaluates the streamed *result only when
// the expectation fails, which is when a value is present. The empty string returned then makes
// the caller's EXPECT_EQ fail too, instead of reading error() from a success.
std::string error_text(Result<std::string> const& result)
{
    EXPECT_FALSE(result.has_value()) << *result;
    return result ? std::string{} : result.error().display();
}

// The text keeps its leading spaces and trailing newline, so the tests show the client hands
// content back untrimmed.
constexpr auto ANTHROPIC_REPLY = R"({"content":[{"type":"text","text":"  pong \n"}]})";
// Sent back to an anthropic-protocol call, this shape counts as a reply without content.
constexpr auto OPENAI_REPLY = R"({"choices":[{"message":{"role":"assistant","content":"hello"}}]})";

TEST(ResolveBaseUrl, TrimsBlanksAndEveryTrailingSlash)
{
    // Clears any default bases a test installed, so blank endpoints fall back to the built-in
    // defaults in the cases below.
    llm::set_default_bases({});
    struct Case {
        std::string protocol;
        std::optional<std::string> endpoint;
        std::string expected;
    };
    // Whitespace, including tab and U+3000, is trimmed first, then every trailing slash is
    // dropped. Only an endpoint that is blank after trimming falls back to a default, so "/" ends
    // as an empty base. Only the exact lowercase "anthropic" gets that protocol's default.
    for (auto const& c : std::vector<Case>{
             {"openai", " https://example.test/v1/// ", "https://example.test/v1"},
             {"openai", "\t\u3000 ", "https://api.openai.com/v1"},
             {"openai", std::nullopt, "https://api.openai.com/v1"},
             {"anthropic", "", "https://api.anthropic.com"},
             {"Anthropic", std::nullopt, "https://api.openai.com/v1"},
             {"openai", "/", ""},
             {"openai", "http://h/a/b", "http://h/a/b"},
         }) {
        // The protocol and endpoint are streamed so a failing case names itself.
        EXPECT_EQ(llm::resolve_base_url(config_for(c.protocol, c.endpoint)), c.expected)
            << c.protocol << " " << c.endpoint.value_or("<none>");
    }
}

// Limits count code points, not bytes. 200 copies of a three-byte character (600 bytes) pass a
// limit of 200 untouched, while a 201st is cut off and replaced by one ellipsis. Text exactly at
// the limit gains no ellipsis, and a limit of 0 leaves only the ellipsis for non-empty text.
TEST(TruncateChars, CountsUnicodeScalarValues)
{
    std::string chinese;
    for (int i = 0; i < 200; ++i) chinese += "汉";
    EXPECT_EQ(llm::truncate_chars(chinese, 200), chinese);
    EXPECT_EQ(llm::truncate_chars(chinese + "字", 200), chinese + "…");
    EXPECT_EQ(llm::truncate_chars("abc", 3), "abc");
    EXPECT_EQ(llm::truncate_chars("abcd", 3), "abc…");
    EXPECT_EQ(llm::truncate_chars("", 0), "");
    EXPECT_EQ(llm::truncate_chars("a", 0), "…");
}

TEST(ChatCompletion, AnthropicRequestBytesAndHeaders)
{
    LocalServer server;
    server.answer(200, ANTHROPIC_REPLY);
    // The trailing slash is stripped before the client appends /v1/messages, as the path check
    // below confirms.
    auto config = config_for("anthropic", server.base() + "/");
    config.temperature = 0.3;  // never sent on this protocol

    // The quotes in the prompt must come back escaped in the request body.
    EXPECT_EQ(llm::chat_completion(config, "hi \"there\"", std::nullopt), "  pong \n");
    config.max_tokens = 77;
    EXPECT_EQ(llm::chat_completion(config, "hi", "be brief"), "  pong \n");

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/v1/messages");
    // Bodies are compared byte for byte, so keys must come out in alphabetical order. With
    // max_tokens unset this protocol still sends 8192, and temperature is absent even though the
    // config set it.
    EXPECT_EQ(seen[0].body,
              R"({"max_tokens":8192,"messages":[{"content":"hi \"there\"","role":"user"}],"model":"m-1"})");
    // The system prompt travels as a top-level "system" field here, not as a message.
    EXPECT_EQ(seen[1].body,
              R"({"max_tokens":77,"messages":[{"content":"hi","role":"user"}],"model":"m-1","system":"be brief"})");
    // This protocol carries the key only in x-api-key, never as a bearer token.
    for (auto const& request : seen) {
        EXPECT_EQ(request.header("x-api-key"), "sk-test");
        EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_FALSE(request.has_header("Authorization"));
    }
}

TEST(ChatCompletion, OpenAiRequestBytesAndHeaders)
{
    LocalServer server;
    server.answer(200, OPENAI_REPLY);
    // A protocol spelled with a capital letter is not "anthropic".
    auto config = config_for("Anthropic", "  " + server.base() + "/v1// ");

    // Any protocol other than the exact "anthropic" uses the chat-completions format. The blanks
    // and doubled slash after /v1 are trimmed off before the path is appended.
    EXPECT_EQ(llm::chat_completion(config, "hi", std::nullopt), "hello");
    config.temperature = 0.5;
    config.max_tokens = 100;
    EXPECT_EQ(llm::chat_completion(config, "hi", "sys"), "hello");

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/v1/chat/completions");
    // Unlike the other protocol, an unset max_tokens and temperature are left out of the body
    // entirely.
    EXPECT_EQ(seen[0].body, R"({"messages":[{"content":"hi","role":"user"}],"model":"m-1"})");
    // The system prompt becomes a leading message with role "system", placed before the user
    // message.
    EXPECT_EQ(seen[1].body,
              R"({"max_tokens":100,"messages":[{"content":"sys","role":"system"},{"content":"hi","role":"user"}],)"
              R"("model":"m-1","temperature":0.5})");
    for (auto const& request : seen) {
        EXPECT_EQ(request.header("Authorization"), "Bearer sk-test");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_FALSE(request.has_header("x-api-key"));
    }
}

TEST(ChatCompletion, DefaultBaseIsUsedForABlankEndpoint)
{
    LocalServer server;
    server.answer(200, ANTHROPIC_REPLY);
    // Points both defaults at the local server. The anthropic base has no /v1 because the client
    // adds /v1/messages; the openai base carries /v1 and the client adds only /chat/completions.
    llm::set_default_bases({.anthropic = server.base(), .openai = server.base() + "/v1"});
    EXPECT_TRUE(llm::chat_completion(config_for("anthropic", "   "), "hi", std::nullopt));
    // The reply is swapped because each protocol accepts only its own reply shape.
    server.answer(200, OPENAI_REPLY);
    EXPECT_TRUE(llm::chat_completion(config_for("openai", std::nullopt), "hi", std::nullopt));
    // Reset before the ASSERT below, so a failed assertion cannot return early and leave later
    // tests using this server's defaults.
    llm::set_default_bases({});
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/v1/messages");
    EXPECT_EQ(seen[1].path, "/v1/chat/completions");
}

TEST(ChatCompletion, ReplyFailuresAndTheirTexts)
{
    LocalServer server;
    // One config serves every case. Only its protocol changes per case, and the server's canned
    // answer is replaced before each call.
    auto config = config_for("openai", server.base());
    std::string long_body(1000, 'x');
    std::string chinese_body;
    for (int i = 0; i < 350; ++i) chinese_body += "错";

    struct Case {
        int status;
        std::string body;
        std::string protocol;
        std::string expected;
    };
    // A failed status yields "模型返回 <status>：" plus the body cut to 300 characters and an ellipsis:
    // 1000 'x' keep 300, and 350 three-byte characters keep 300 characters, which is 900 bytes. A
    // 200 without string content echoes the whole body after "响应缺少 content：". That covers a
    // numeric content, an empty choices array and a reply shaped for the other protocol.
    for (auto const& c : std::vector<Case>{
             {401, long_body, "openai", "模型返回 401：" + std::string(300, 'x') + "…"},
             {500, chinese_body, "anthropic", "模型返回 500：" + chinese_body.substr(0, std::size_t{300} * 3) + "…"},
             {404, "", "openai", "模型返回 404："},
             {200, "{}", "openai", "响应缺少 content：{}"},
             {200, "{}", "anthropic", "响应缺少 content：{}"},
             {200, R"({"choices":[]})", "openai", R"(响应缺少 content：{"choices":[]})"},
             {200, R"({"choices":[{"message":{"content":5}}]})", "openai",
              R"(响应缺少 content：{"choices":[{"message":{"content":5}}]})"},
             {200, OPENAI_REPLY, "anthropic", std::string("响应缺少 content：") + OPENAI_REPLY},
         }) {
        server.answer(c.status, c.body);
        config.protocol = c.protocol;
        EXPECT_EQ(error_text(llm::chat_completion(config, "hi", std::nullopt)), c.expected) << c.body;
    }

    // A body that is not JSON gives a JSON-kind error. Only the prefix is pinned, since the rest
    // of the text comes from the parser.
    server.answer(200, "<html>not json</html>", "text/html");
    auto not_json = llm::chat_completion(config, "hi", std::nullopt);
    ASSERT_FALSE(not_json);
    EXPECT_EQ(not_json.error().kind(), ErrorKind::Json);
    EXPECT_TRUE(not_json.error().display().starts_with("JSON 解析错误: ")) << not_json.error().display();

    // A reply without content cut to 200 characters.
    std::string padded = R"({"pad":")" + std::string(300, 'p') + R"("})";
    // padded is 310 characters (8 + 300 + 2), so the missing-content echo keeps its first 200 and
    // adds an ellipsis. This echo's limit is 200, not the 300 used for failed statuses.
    server.answer(200, padded);
    EXPECT_EQ(error_text(llm::chat_completion(config, "hi", std::nullopt)),
              "响应缺少 content：" + padded.substr(0, 200) + "…");
}

// 4 MiB: no real reply comes near it.
constexpr size_t BODY_BOUND = size_t{4} << 20;
// Far past the bound, so that a client without one reads it all.
constexpr size_t ENDLESS = size_t{64} << 20;

TEST(ChatCompletion, RepliesPastTheBoundAreNotRead)
{
    LocalServer server;
    auto config = config_for("openai", server.base());
    // The bound applies whatever the status, so an endless 500 body fails with the read error
    // rather than a status text.
    for (int status : {500, 200}) {
        server.endless_body(status, ENDLESS);
        EXPECT_EQ(error_text(llm::chat_completion(config, "hi", std::nullopt)), "读取响应失败: 响应体超过 4 MiB 上限")
            << status;
    }

    // A reply of exactly the bound is read; one byte more is not.
    std::string const head = R"({"choices":[{"message":{"content":")";
    std::string const tail = R"("}}]})";
    // Sized so head + content + tail is exactly BODY_BOUND: 4194304 − 35 − 5 = 4194264 bytes of
    // 'r'.
    std::string const content(BODY_BOUND - head.size() - tail.size(), 'r');
    server.answer(200, head + content + tail);
    EXPECT_EQ(llm::chat_completion(config, "hi", std::nullopt), content);
    // One extra 'r' makes 4194305 bytes, one past the bound, and the same reply is then refused.
    server.answer(200, head + content + "r" + tail);
    EXPECT_EQ(error_text(llm::chat_completion(config, "hi", std::nullopt)), "读取响应失败: 响应体超过 4 MiB 上限");
}

TEST(ChatCompletion, RedirectsAreNotFollowed)
{
    LocalServer target;
    target.answer(200, OPENAI_REPLY);
    LocalServer server;
    // Every request gets a 307 to the target's real endpoint. The client must report the 307
    // itself, and the target must see no request.
    server.on_request([&](httplib::Request const&, httplib::Response& response) {
        response.set_redirect(target.base() + "/v1/chat/completions", 307);
    });
    auto message = error_text(llm::chat_completion(config_for("openai", server.base()), "hi", std::nullopt));
    EXPECT_TRUE(message.starts_with("模型返回 307：")) << message;
    EXPECT_TRUE(target.requests().empty());
}

TEST(ChatCompletion, TransportFailuresAreSendFailures)
{
    // A port nobody listens on: bind one, then let it go.
    std::string closed_base;
    {
        // The server is destroyed when this block ends, leaving a base URL whose port was just
        // bound and is now closed.
        LocalServer gone;
        closed_base = gone.base();
    }
    EXPECT_TRUE(error_text(llm::chat_completion(config_for("openai", closed_base), "hi", std::nullopt))
                    .starts_with("请求失败: "));
    // An endpoint of "/" leaves an empty base and a URL without scheme or host.
    EXPECT_TRUE(
        error_text(llm::chat_completion(config_for("openai", "/"), "hi", std::nullopt)).starts_with("请求失败: "));

    LocalServer server;
    // A canned success is set, so the empty request log checked at the end would catch any refused
    // request that was sent anyway.
    server.answer(200, OPENAI_REPLY);
    // Keys travel only over an explicit http or https URL.
    auto no_scheme = server.base().substr(std::string("http://").size());
    for (auto const& endpoint : {no_scheme, std::string("ftp://127.0.0.1:1"), std::string("file:///etc")}) {
        auto message = error_text(llm::chat_completion(config_for("openai", endpoint), "hi", std::nullopt));
        EXPECT_TRUE(message.starts_with("请求失败: ")) << endpoint << ": " << message;
    }
    // A key with a line break would inject a header: refused before sending, and never echoed.
    auto config = config_for("anthropic", server.base());
    // The CRLF would end the header early. The message must not repeat the key, and the server
    // must have logged no request at all.
    config.api_key = "sk-secret\r\nX-Injected: 1";
    auto message = error_text(llm::chat_completion(config, "hi", std::nullopt));
    EXPECT_TRUE(message.starts_with("请求失败: ")) << message;
    EXPECT_EQ(message.find("sk-secret"), std::string::npos);
    EXPECT_TRUE(server.requests().empty());
}

TEST(ChatCompletion, StallBeforeHeadersIsASendFailure)
{
    // Declared first so it outlives the call below, with 300 ms as its bound.
    ShortTimeout timeout(std::chrono::milliseconds(300));
    LocalServer server;
    server.stall_before_headers();
    auto message = error_text(llm::chat_completion(config_for("openai", server.base()), "hi", std::nullopt));
    // Released only after the call has returned, so the server stays stalled for the whole
    // request.
    server.release().open();
    EXPECT_TRUE(message.starts_with("请求失败: ")) << message;
}

TEST(ChatCompletion, StallAfterHeadersIsAReadFailureWhateverTheStatus)
{
    ShortTimeout timeout(std::chrono::milliseconds(300));
    // For a 500 too, a body that never arrives is reported as a read failure instead of the status
    // text.
    for (int status : {200, 500}) {
        // A fresh server for each status, since each one is left stalled and then released.
        LocalServer server;
        server.stall_after_headers(status);
        auto message = error_text(llm::chat_completion(config_for("openai", server.base()), "hi", std::nullopt));
        server.release().open();
        EXPECT_TRUE(message.starts_with("读取响应失败: ")) << message;
    }
}

TEST(ProbeModels, SuccessDoesNotReadTheBody)
{
    ShortTimeout timeout(std::chrono::milliseconds(2000));
    LocalServer server;
    // The body never completes: only a probe that stops after the headers succeeds.
    server.stall_after_headers(200);
    // Even under the anthropic protocol, the probe sends GET /models under the trimmed base with a
    // bearer header.
    auto config = config_for("anthropic", server.base() + "/v1/");
    // Success is judged from the status alone; reading the stalled body would run into the timeout
    // and fail.
    EXPECT_EQ(llm::probe_models(config), "连接成功（/models 可访问）");
    server.release().open();
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/v1/models");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer sk-test");
}

TEST(ProbeModels, FailedStatusAndTransportTexts)
{
    LocalServer server;
    // The failure text keeps 200 of the 250 'd' characters plus an ellipsis, a shorter limit than
    // the chat calls' 300.
    server.answer(403, std::string(250, 'd'));
    auto config = config_for("openai", server.base());
    EXPECT_EQ(error_text(llm::probe_models(config)), "连接失败 403：" + std::string(200, 'd') + "…");

    {
        // A failed status whose body cannot be read counts as an empty body.
        ShortTimeout timeout(std::chrono::milliseconds(300));
        // The body of this 502 never arrives, so the message stops after the status.
        server.stall_after_headers(502);
        EXPECT_EQ(error_text(llm::probe_models(config)), "连接失败 502：");
        server.release().open();
    }
    EXPECT_TRUE(error_text(llm::probe_models(config_for("openai", "/"))).starts_with("请求失败: "));

    // A failed status's body past the bound counts as unreadable too.
    server.endless_body(500, ENDLESS);
    EXPECT_EQ(error_text(llm::probe_models(config)), "连接失败 500：");
}

}  // namespace
}  // namespace orvanta::provider

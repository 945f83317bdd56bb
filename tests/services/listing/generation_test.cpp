// Listing generation end to end: a migrated database, a provider account and
// default chat model pointing at a real local server, and the real dispatcher.

#include <future>

#include <gtest/gtest.h>

#include "services/listing/draft.hpp"
#include "services/listing/generation.hpp"
#include "support/app_fixture.hpp"
#include "support/local_server.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

// Wraps content in a minimal chat-completions body: one choice whose message holds the text.
Json openai_reply(std::string const& content)
{
    return {{"choices", Json::array({{{"message", {{"role", "assistant"}, {"content", content}}}}})}};
}

class Generation : public AppFixture {
protected:
    // An account of `protocol` at the local server with a default chat model.
    void configure(std::string const& protocol = "openai")
    {
        // The anthropic account's endpoint is the bare server base and an openai one ends in /v1;
        // the anthropic request below arrives at /v1/messages.
        auto account = ok("save_provider_account",
                          {{"input",
                            {{"name", "Acc"},
                             {"protocol", protocol},
                             {"endpoint", protocol == "anthropic" ? server.base() : server.base() + "/v1"},
                             {"apiKey", "sk-1"}}}});
        auto model = ok("save_ai_model", {{"input", {{"accountId", account}, {"kind", "chat"}, {"model", "writer"}}}});
        // generate_listing relies on a default chat model; without one it fails before sending any
        // request, as a later test shows.
        ok("set_default_ai_model", {{"id", model}});
    }

    Json brief() { return {{"storeId", "s1"}, {"productName", "Steel Mug"}, {"targetLocale", "en-US"}}; }

    Json drafts() { return ok("list_listing_drafts"); }

    LocalServer server;
};

TEST_F(Generation, PromptsAndRequest)
{
    configure("anthropic");
    // This reply uses the anthropic body shape, a content list of text blocks.
    server.answer(200, Json{{"content", Json::array({{{"type", "text"}, {"text", R"({"title":"T"})"}}})}}.dump());
    auto input = brief();
    // Selling points made only of spaces, and the supplied genTitle, leave no trace in the prompt
    // checked below.
    input["sellingPoints"] = " \u3000 ";
    input["targetKeywords"] = "mug, steel";
    input["competitorAsins"] = "B0001";
    input["genTitle"] = "ignored";
    ok("generate_listing", {{"input", input}});

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/v1/messages");
    // This account sends its key in the x-api-key header.
    EXPECT_EQ(seen[0].header("x-api-key"), "sk-1");
    auto body = Json::parse(seen[0].body);
    EXPECT_EQ(body["model"], "writer");
    EXPECT_EQ(body["max_tokens"], 8192);
    EXPECT_EQ(body["system"],
              "You are an expert Amazon listing copywriter. Return ONLY a raw JSON object (no markdown, no code fence, "
              "no commentary) with keys: \"title\" (string), \"bullets\" (array of exactly 5 strings), \"searchTerms\" "
              "(string of space-separated backend keywords, no commas), \"description\" (string). Do not include any "
              "text outside the JSON object.");
    std::string closing =
        "\nWrite a compliant Amazon listing. Title <= 200 chars. Avoid prohibited/superlative claims (no \"best "
        "seller\", \"#1\", \"guarantee\", \"cure\", etc.). Return the JSON object only.";
    // Pins the byte length of the shared closing text, so an edit to it fails here as well as in
    // the prompt comparisons.
    EXPECT_EQ(closing.size(), 172u);
    // Lines come in a fixed order with keywords and ASINs verbatim, and the closing text starts
    // with its own newline, leaving a blank line before it.
    EXPECT_EQ(body["messages"][0]["content"], "Product: Steel Mug\n"
                                              "Target marketplace locale (write ALL copy in this language): en-US\n"
                                              "Must-include keywords: mug, steel\n"
                                              "Competitor ASINs for reference: B0001\n" +
                                                  closing);

    auto with_points = brief();
    with_points["sellingPoints"] = "keeps hot\nno leaks";
    // build_user_prompt can be called directly on the decoded input; non-blank selling points get
    // their own header and keep their line breaks.
    EXPECT_EQ(listing::build_user_prompt(ipc::decode<listing::ListingDraftInput>(with_points).value()),
              "Product: Steel Mug\n"
              "Target marketplace locale (write ALL copy in this language): en-US\n"
              "Selling points:\nkeeps hot\nno leaks\n" +
                  closing);
}

TEST_F(Generation, ModelRepliesAreCleanedParsedAndStored)
{
    configure();
    std::string long_title(201, 't');
    struct Case {
        std::string reply;
        Json expected;  // stored draft fields
    };
    // Each reply needs some cleaning: a json code fence is removed, stray fence marks around the
    // object are dropped, prose before and after the object is ignored along with unknown keys,
    // and search_terms is accepted for searchTerms. JSON nulls and a sixth bullet are stored as
    // given, and bullets are joined with newlines.
    for (auto const& c : std::vector<Case>{
             {"```json\n{\"title\":\"T\",\"bullets\":[\"a\",\"b\"],\"searchTerms\":\"x y\",\"description\":\"D\"}\n```",
              {{"genTitle", "T"}, {"genBullets", "a\nb"}, {"genSearchTerms", "x y"}, {"genDescription", "D"}}},
             {"  ```{\"title\":\"Fenced\"}``````  ",
              {{"genTitle", "Fenced"},
               {"genBullets", nullptr},
               {"genSearchTerms", nullptr},
               {"genDescription", nullptr}}},
             {"Sure! Here it is: {\"title\":\"W\",\"search_terms\":\"s t\",\"extra\":{\"x\":1}} Hope it helps.",
              {{"genTitle", "W"}, {"genBullets", nullptr}, {"genSearchTerms", "s t"}, {"genDescription", nullptr}}},
             {R"({"title":"N","searchTerms":null,"description":null,"bullets":["1","2","3","4","5","6"]})",
              {{"genTitle", "N"},
               {"genBullets", "1\n2\n3\n4\n5\n6"},
               {"genSearchTerms", nullptr},
               {"genDescription", nullptr}}},
         }) {
        server.answer(200, openai_reply(c.reply).dump());
        // Without an id each generation creates a new draft, which is why four exist after the
        // loop.
        auto answered = ok("generate_listing", {{"input", brief()}});
        for (auto const& [key, value] : c.expected.items()) EXPECT_EQ(answered[key], value) << key << " of " << c.reply;
        EXPECT_EQ(answered["status"], "generated");
        // modelUsed stays null even though a model answered.
        EXPECT_TRUE(answered["modelUsed"].is_null());
        EXPECT_FALSE(answered["complianceJson"].is_null());
    }
    EXPECT_EQ(drafts().size(), 4u);

    // A title over the limit is stored all the same, its check failed.
    server.answer(200, openai_reply(Json{{"title", long_title}}.dump()).dump());
    auto too_long = ok("generate_listing", {{"input", brief()}});
    EXPECT_EQ(too_long["genTitle"], long_title);
    auto compliance = Json::parse(too_long["complianceJson"].get<std::string>());
    EXPECT_EQ(compliance["passed"], false);
    EXPECT_EQ(compliance["checks"][1]["detail"], "标题超长 201/200 字符");
    // The answer is the stored draft.
    for (auto const& stored : drafts())
        if (stored["id"] == too_long["id"]) {
            // The answer matches the listed row field for field.
            EXPECT_EQ(stored, too_long);
        }
}

TEST_F(Generation, UnparsableRepliesStoreNothing)
{
    configure();
    // Long enough that the excerpt shows the 200-character cut followed by "…".
    std::string prose(250, 'w');
    struct Case {
        std::string reply;
        std::string reason;  // empty: only the prefix is checked (the reader's own words)
    };
    // searchTerms and search_terms name one field, so giving both counts as a duplicate and is
    // reported as search_terms. Wrong types and a top-level array fail the same way.
    for (auto const& c : std::vector<Case>{
             {R"({"title":"T","searchTerms":"a","search_terms":"b"})", "duplicate field `search_terms`"},
             {R"({"title":"T","searchTerms":"a","searchTerms":"b"})", "duplicate field `search_terms`"},
             {R"({"title":"T","title":"U"})", "duplicate field `title`"},
             {R"({"bullets":["a"]})", "missing field `title`"},
             {R"({"title":"T","bullets":null})", "invalid type: null, expected a sequence"},
             {R"({"title":"T","bullets":[1]})", "invalid type: integer `1`, expected a string"},
             {R"(["title"])", "invalid type: sequence, expected struct GenListing"},
             {prose, ""},
         }) {
        server.answer(200, openai_reply(c.reply).dump());
        auto rejected = err("generate_listing", {{"input", brief()}});
        ASSERT_TRUE(rejected.is_object()) << rejected;
        // Unparsable replies come back as INTERNAL, with the reason and an excerpt of at most 200
        // characters.
        EXPECT_EQ(rejected["code"], "INTERNAL");
        std::string message = rejected["message"];
        std::string excerpt = c.reply.size() > 200 ? c.reply.substr(0, 200) + "…" : c.reply;
        if (!c.reason.empty()) {
            EXPECT_EQ(message, "解析模型输出失败（期望 JSON）：" + c.reason + "；原文片段：" + excerpt);
        }
        EXPECT_TRUE(message.starts_with("解析模型输出失败（期望 JSON）：")) << message;
        EXPECT_TRUE(message.ends_with("；原文片段：" + excerpt)) << message;
    }
    // No failed reply saved a draft.
    EXPECT_TRUE(drafts().empty());
}

TEST_F(Generation, FailuresBeforeTheSaveWriteNothing)
{
    auto blank = brief();
    blank["productName"] = "  ";
    // A blank brief is refused before the model lookup. The second call then fails for lack of a
    // default model, and a missing productName fails while decoding.
    EXPECT_EQ(err("generate_listing", {{"input", blank}}),
              payload("INVALID_INPUT", "参数无效: store_id / product_name 不能为空"));
    EXPECT_EQ(err("generate_listing", {{"input", brief()}}),
              payload("INTERNAL", "未配置「chat」默认模型：请在「设置 → 模型配置」添加模型并设为默认"));
    EXPECT_EQ(err("generate_listing", {{"input", {{"storeId", "s"}}}}),
              "invalid args `input` for command `generate_listing`: missing field `productName`");
    // None of these three failures reached the server.
    EXPECT_TRUE(server.requests().empty());

    configure();
    server.answer(500, "overloaded");
    // A non-200 status reports the status and body; a 200 reply without choices reports that
    // content is missing.
    EXPECT_EQ(err("generate_listing", {{"input", brief()}}), payload("INTERNAL", "模型返回 500：overloaded"));
    server.answer(200, "{}");
    EXPECT_EQ(err("generate_listing", {{"input", brief()}}), payload("INTERNAL", "响应缺少 content：{}"));
    EXPECT_TRUE(drafts().empty());
}

TEST_F(Generation, RegeneratingReplacesTheCopyAndKeepsTheStore)
{
    configure();
    auto input = brief();
    input["genTitle"] = "Old";
    input["genDescription"] = "Old description";
    auto id = ok("save_listing_draft", {{"input", input}});
    // Confirming first shows that regeneration resets the status.
    ok("confirm_listing_draft", {{"id", id}});

    server.answer(200, openai_reply(R"({"title":"New"})").dump());
    auto again = brief();
    again["id"] = id;
    again["storeId"] = "s2";
    again["productName"] = "Cup";
    auto answered = ok("generate_listing", {{"input", again}});
    EXPECT_EQ(answered["id"], id);
    // The store stays s1, as with a plain re-save, and the product name follows the new input. A
    // description absent from the reply is cleared rather than kept.
    EXPECT_EQ(answered["storeId"], "s1");
    EXPECT_EQ(answered["productName"], "Cup");
    EXPECT_EQ(answered["genTitle"], "New");
    EXPECT_TRUE(answered["genDescription"].is_null());
    EXPECT_EQ(answered["status"], "generated");
    // The newly generated copy must be confirmed again before it can be applied.
    EXPECT_EQ(err("apply_listing_draft", {{"id", id}}),
              payload("INVALID_INPUT", "参数无效: 仅「已确认」草稿可应用，请先人工确认生成内容"));
}

TEST_F(Generation, SynchronousCommandsRunWhileTheCallIsStalled)
{
    configure();
    // The handler blocks until the test opens the release gate, which holds the model call open.
    server.on_request([this](httplib::Request const&, httplib::Response& response) {
        server.release().wait();
        response.set_content(openai_reply(R"({"title":"Late"})").dump(), "application/json");
    });

    std::promise<commands::Answer> answered;
    auto future = answered.get_future();
    // dispatch answers through the callback, and the promise carries that Answer back to this
    // thread; the test requires dispatch to return true.
    ASSERT_TRUE(commands::dispatch(m_context, "generate_listing", Json{{"input", brief()}},
                                   [&](commands::Answer answer) { answered.set_value(std::move(answer)); }));
    // Waiting on arrived makes sure the model request is in flight before the database is used.
    server.arrived().wait();  // the call is in flight

    // The database is free: reads and writes go through meanwhile.
    EXPECT_TRUE(ok("list_listing_drafts").empty());
    // This save commits while generation is still pending, so the generated draft becomes a second
    // row with a different id.
    auto saved = ok("save_listing_draft", {{"input", brief()}});
    EXPECT_EQ(ok("list_listing_drafts").size(), 1u);

    // Opening the gate lets the handler reply, after which the callback fulfils the promise.
    server.release().open();
    auto answer = future.get();
    ASSERT_TRUE(answer.ok) << answer.json();
    EXPECT_EQ(answer.json()["genTitle"], "Late");
    EXPECT_NE(answer.json()["id"], saved);
    EXPECT_EQ(drafts().size(), 2u);
}

}  // namespace
}  // namespace orvanta::test

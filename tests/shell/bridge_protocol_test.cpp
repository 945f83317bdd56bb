/*
 * Tests the bridge between the page and the shell. parse_bridge_request turns a page message into
 * key, command, args and optional id, and refuses text that is oversized, too deep or malformed.
 * cancelled_request reads the page's drop message. bridge_reply serialises an answer whose value
 * is a JSON tree, prewritten JSON text or a piece count. url_origin and is_of_origin decide which
 * URLs match an origin. bridge_script and the event and channel builders make what the shell
 * injects into the page or sends to it.
 */
#include "shell/bridge_protocol.hpp"

#include <gtest/gtest.h>

namespace orvanta::shell {
namespace {

TEST(BridgeProtocol, ParsesRequests)
{
    auto request = parse_bridge_request(R"({"key":"k1","cmd":"list_stores","args":{"groupId":"g"}})");
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(request->key, "k1");
    EXPECT_EQ(request->cmd, "list_stores");
    EXPECT_EQ(request->args, (ipc::Json{{"groupId", "g"}}));

    auto without_args = parse_bridge_request(R"({"key":"k","cmd":"get_current_role"})");
    ASSERT_TRUE(without_args);
    // Absent args become an empty object, not null, so handlers can look up fields without a null
    // check.
    EXPECT_EQ(without_args->args, ipc::Json::object());

    // Errors are plain strings that name the first required field missing.
    EXPECT_EQ(parse_bridge_request(R"({"cmd":"x"})").error(), "missing invoke key");
    EXPECT_EQ(parse_bridge_request(R"({"key":"k"})").error(), "missing command name");
    // A top-level array and text that does not parse are both refused.
    EXPECT_FALSE(parse_bridge_request("[1]"));
    EXPECT_FALSE(parse_bridge_request("{"));
}

TEST(BridgeProtocol, RequestIdsAreShortTexts)
{
    auto request = parse_bridge_request(R"({"key":"k","cmd":"list_products","args":{},"id":"x7:12"})");
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(request->id, "x7:12");
    EXPECT_EQ(parse_bridge_request(R"({"key":"k","cmd":"c"})")->id, std::nullopt);
    // An explicit null id counts as no id.
    EXPECT_EQ(parse_bridge_request(R"({"key":"k","cmd":"c","id":null})")->id, std::nullopt);
    // A number and an array both get the same refusal.
    for (auto bad : {R"({"key":"k","cmd":"c","id":7})", R"({"key":"k","cmd":"c","id":["a"]})"})
        EXPECT_EQ(parse_bridge_request(bad).error(), "malformed IPC message: the request id is not a short text");
    // One byte past MAX_REQUEST_ID_BYTES is enough to refuse the message.
    auto long_id = R"({"key":"k","cmd":"c","id":")" + std::string(MAX_REQUEST_ID_BYTES + 1, 'a') + "\"}";
    EXPECT_FALSE(parse_bridge_request(long_id));
}

// A message no command needs is refused before it is parsed.
// Only the page's drop message names a request to drop; a command of
// another name, or one without a text id, drops nothing.
TEST(BridgeProtocol, DropMessagesNameTheRequestTheyDrop)
{
    struct Case {
        char const* message;
        std::optional<std::string> dropped;
    };
    // Each case pairs a message with the id it should drop; only "__cancel" with a text args.id
    // yields one.
    for (auto const& [message, dropped] : std::initializer_list<Case>{
             {R"({"key":"k","cmd":"__cancel","args":{"id":"s1:7"}})", "s1:7"},
             {R"({"key":"k","cmd":"list_products","args":{"id":"s1:7"}})", std::nullopt},
             {R"({"key":"k","cmd":"__cancel","args":{"id":7}})", std::nullopt},
             {R"({"key":"k","cmd":"__cancel"})", std::nullopt},
         }) {
        auto request = parse_bridge_request(message);
        ASSERT_TRUE(request) << message;
        EXPECT_EQ(cancelled_request(*request), dropped) << message;
    }
}

TEST(BridgeProtocol, OversizedMessagesAreRefusedUnread)
{
    std::string const head = R"({"key":"k","cmd":"import_product_costs","args":{"storeId":"s","csvText":")";
    // The three closing bytes `"}}` bring the total to exactly MAX_MESSAGE_BYTES, which shows the
    // limit is inclusive.
    auto fitting = head + std::string(MAX_MESSAGE_BYTES - head.size() - 3, 'a') + "\"}}";
    ASSERT_EQ(fitting.size(), MAX_MESSAGE_BYTES);
    EXPECT_TRUE(parse_bridge_request(fitting));
    auto over = fitting;
    // The extra byte goes inside the string, so the JSON stays valid and only the size is over the
    // limit.
    over.insert(head.size(), "b");
    auto refused = parse_bridge_request(over);
    ASSERT_FALSE(refused);
    // The refusal text comes from oversized_message applied to the actual size, 1 byte over.
    EXPECT_EQ(refused.error(), oversized_message(MAX_MESSAGE_BYTES + 1));
    EXPECT_TRUE(refused.error().starts_with("invalid args")) << refused.error();
    // Garbage of that length is refused for its length too, not read.
    EXPECT_EQ(parse_bridge_request(std::string(MAX_MESSAGE_BYTES + 1, '[')).error(),
              oversized_message(MAX_MESSAGE_BYTES + 1));
}

TEST(BridgeProtocol, DeepMessagesAreRefusedAsMalformed)
{
    // The page's commands and plugin calls all arrive through this parse.
    auto role = R"({"key":"k","cmd":"set_current_role","args":{"role":{"boss":)" + std::string(30'000, '[') +
                std::string(30'000, ']') + "}}}";
    // This nesting sits in a plugin command's args, 100,000 levels deep.
    auto member = R"({"key":"k","cmd":"plugin:store|set","args":{"value":)" + std::string(100'000, '[') +
                  std::string(100'000, ']') + R"(,"rid":1}})";
    // Both messages exceed the 256-level limit and get the same refusal, whether the command is
    // the application's or a plugin's.
    for (auto const& text : {role, member}) {
        auto request = parse_bridge_request(text);
        ASSERT_FALSE(request);
        EXPECT_EQ(request.error(), "malformed IPC message: JSON nested more than 256 levels deep");
    }
}

TEST(BridgeProtocol, DuplicateKeysReachTheDecoder)
{
    // Parsing does not fold the repeated "a", so duplicate_keys on the parsed input still reports
    // it.
    auto request = parse_bridge_request(R"({"key":"k","cmd":"c","args":{"input":{"a":1,"a":2}}})");
    ASSERT_TRUE(request);
    EXPECT_EQ(ipc::duplicate_keys(request->args["input"]), std::vector<std::string>{"a"});
}

TEST(BridgeProtocol, RepliesCarryTheRejectionAsItIs)
{
    // A reply is always an object with "ok" and "value", written compactly.
    EXPECT_EQ(bridge_reply({true, ipc::Json("boss")}), R"({"ok":true,"value":"boss"})");
    // A rejection object passes through unchanged, code and message alike.
    EXPECT_EQ(bridge_reply({false, ipc::Json{{"code", "NOT_FOUND"}, {"message", "x"}}}),
              R"({"ok":false,"value":{"code":"NOT_FOUND","message":"x"}})");
    EXPECT_EQ(bridge_reply({false, ipc::Json("Command nope not found")}),
              R"({"ok":false,"value":"Command nope not found"})");
    // Invalid UTF-8 is replaced, never thrown; non-ASCII leaves as escapes.
    EXPECT_EQ(bridge_reply({true, ipc::Json(std::string("a\xff"))}), R"({"ok":true,"value":"a\ufffd"})");
    EXPECT_EQ(bridge_reply({true, ipc::Json("角色\u2028")}), R"({"ok":true,"value":"\u89d2\u8272\u2028"})");
}

// A result written as text goes out as it is, with the same bytes a tree of
// the same value would give; a tree still loses the parser's hidden members.
TEST(BridgeProtocol, TextAnswersAreSentAsTheyAre)
{
    // The value holds non-ASCII text with a control character, a null, and an invalid UTF-8 byte.
    std::vector<std::optional<std::string>> const value{std::string("角色\u2028\x01"), std::nullopt,
                                                        std::string("a\xff")};
    auto text = ipc::encode_text(value);
    // Prewritten text is sent without re-encoding, yet it must match the reply built from the
    // parsed tree byte for byte.
    EXPECT_EQ(bridge_reply({true, commands::JsonText{text}}), bridge_reply({true, ipc::Json::parse(text)}));
    EXPECT_EQ(bridge_reply({true, commands::JsonText{text}}),
              R"({"ok":true,"value":["\u89d2\u8272\u2028\u0001",null,"a\ufffd"]})");

    auto parsed = ipc::parse_payload(R"({"a":1,"a":2})");
    ASSERT_TRUE(parsed);
    // Of the two "a" members, the reply keeps only the last value, 2.
    EXPECT_EQ(bridge_reply({true, *parsed}), R"({"ok":true,"value":{"a":2}})");
}

TEST(BridgeProtocol, AnswersSentInPiecesReplyWithTheirCount)
{
    // A piece count replaces "value" with "pieces", because the data went out earlier in that many
    // pieces.
    EXPECT_EQ(bridge_reply({true, commands::Pieces{12}}), R"({"ok":true,"pieces":12})");
}

TEST(BridgeProtocol, OriginsOfUrls)
{
    EXPECT_EQ(url_origin("orvanta://localhost/index.html"), "orvanta://localhost");
    EXPECT_EQ(url_origin("orvanta://localhost"), "orvanta://localhost");
    // Scheme and host are lowercased and the port is kept; the path, query and fragment are
    // dropped.
    EXPECT_EQ(url_origin("http://LOCALHOST:1450/#/stores"), "http://localhost:1450");
    EXPECT_EQ(url_origin("https://example.com?x=1"), "https://example.com");
    // url_origin only extracts the host and does not judge it; the matching is left to
    // is_of_origin.
    EXPECT_EQ(url_origin("orvanta://localhost.evil.com/"), "orvanta://localhost.evil.com");
    // User info, a scheme without an authority, or an empty host give no origin at all.
    EXPECT_FALSE(url_origin("orvanta://user@localhost/"));
    EXPECT_FALSE(url_origin("about:blank"));
    EXPECT_FALSE(url_origin("data:text/html,x"));
    EXPECT_FALSE(url_origin("orvanta:///index.html"));
}

// Which pages get the bridge and the embedded assets: only the exact origin,
// for the embedded pages and for a development server alike.
TEST(BridgeProtocol, OnlyTheExactOriginIsTrusted)
{
    struct Case {
        std::string_view url;
        bool trusted;
    };
    // Scheme and host match case-insensitively, but a suffix, a trailing dot, any port (even an
    // empty one), user info, an encoded dot, or the origin written in the path, query or fragment
    // all fail.
    Case const embedded[] = {
        {"orvanta://localhost/index.html", true},
        {"orvanta://localhost", true},
        {"orvanta://localhost?x=1#/stores", true},
        {"ORVANTA://LocalHost/index.html", true},
        {"orvanta://localhost.evil.com/index.html", false},
        {"orvanta://localhost.evil.com", false},
        {"orvanta://localhostevil/", false},
        {"orvanta://localhost./", false},
        {"orvanta://localhost:1450/", false},
        {"orvanta://localhost:/", false},
        {"orvanta://localhos/", false},
        {"orvanta://evil.com/orvanta://localhost", false},
        {"orvanta://evil.com/?orvanta://localhost", false},
        {"orvanta://evil.com#orvanta://localhost", false},
        {"orvanta://localhost@evil.com/", false},
        {"orvanta://evil.com@localhost/", false},
        {"orvanta://localhost%2eevil.com/", false},
        {"xorvanta://localhost/", false},
        {"orvantax://localhost/", false},
        {"http://localhost/", false},
        {"orvanta:/localhost/", false},
        {"orvanta:localhost", false},
        {"orvanta:///index.html", false},
        {"about:blank", false},
        {"", false},
    };
    for (auto const& [url, trusted] : embedded) EXPECT_EQ(is_of_origin(url, "orvanta://localhost"), trusted) << url;

    // For the development server the port must be exactly 1450, the scheme http, and the host
    // spelled localhost.
    Case const dev_server[] = {
        {"http://localhost:1450/", true},
        {"http://localhost:1450/#/finance", true},
        {"http://localhost:14500/", false},
        {"http://localhost:145/", false},
        {"http://localhost:1450.evil.com/", false},
        {"https://localhost:1450/", false},
        {"http://localhost/", false},
        {"http://127.0.0.1:1450/", false},
    };
    for (auto const& [url, trusted] : dev_server) EXPECT_EQ(is_of_origin(url, "http://localhost:1450"), trusted) << url;
}

TEST(BridgeProtocol, ScriptValuesAreData)
{
    // The key text tries to end a string, a call and the script element, and it adds U+2028.
    std::string hostile = "\"});alert(1);//</script>\u2028";
    // The arguments are the invoke key, the page origin and the plugin scripts to append.
    auto script = bridge_script(hostile, "orvanta://localhost", {"/* plugin */"});
    ipc::Json config = {{"key", hostile},
                        {"origin", "orvanta://localhost"},
                        {"handler", "orvanta"},
                        {"maxMessage", MAX_MESSAGE_BYTES},
                        {"cancel", "__cancel"},
                        {"cancelled", "请求已取消"},
                        {"reloadNotice", "__reload_notice"}};
    // The script ends by calling a function expression with the JSON config, followed by the
    // plugin script on its own line.
    auto expected_call = ")(" + json_text(config) + ");\n/* plugin */\n";
    // On failure the message shows the last 200 characters of the script.
    ASSERT_TRUE(script.ends_with(expected_call)) << script.substr(script.size() - 200);
    // The hostile text appears once, inside the JSON argument of the call.
    auto at = script.find("alert(1)");
    // The key text sits after the last ")(", so it is inside the JSON argument and appears nowhere
    // else.
    EXPECT_GT(at, script.rfind(")("));
    EXPECT_EQ(script.find("alert(1)", at + 1), std::string::npos);
    // Parsing the config text gives back the exact key, so the key is carried as a JSON string
    // value.
    EXPECT_EQ(ipc::Json::parse(json_text(config))["key"], hostile);
}

TEST(BridgeProtocol, MessagesForThePage)
{
    // Events carry a name and a payload under kind "event".
    EXPECT_EQ(event_message("window:resized", {{"width", 10}}),
              (ipc::Json{{"kind", "event"}, {"event", "window:resized"}, {"payload", {{"width", 10}}}}));
    // Channel messages carry a numeric channel id instead of a name.
    EXPECT_EQ(channel_message(7, {{"event", "Finished"}}),
              (ipc::Json{{"kind", "channel"}, {"id", 7}, {"payload", {{"event", "Finished"}}}}));
}

}  // namespace
}  // namespace orvanta::shell

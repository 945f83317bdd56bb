#include "util/json_nesting.hpp"

#include <string>

#include <gtest/gtest.h>

#include "ipc/json.hpp"

namespace orvanta::ipc {
namespace {

std::string nested(size_t depth, std::string_view inner = "1")
{
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(JsonDepth, CountsBracketsAndBracesOutsideStrings)
{
    struct Case {
        std::string text;
        bool too_deep;
    };
    Case const cases[] = {
        {nested(MAX_JSON_DEPTH), false},
        {nested(MAX_JSON_DEPTH + 1), true},
        {std::string(MAX_JSON_DEPTH + 1, '['), true},  // unclosed still counts
        {"{\"a\":" + nested(MAX_JSON_DEPTH - 1) + "}", false},
        {"{\"a\":" + nested(MAX_JSON_DEPTH) + "}", true},
        // siblings do not add up
        {"[" + nested(MAX_JSON_DEPTH - 1) + "," + nested(MAX_JSON_DEPTH - 1) + "]", false},
        // brackets inside strings, escaped quotes included, are text
        {"[\"" + std::string(100'000, '[') + "\"]", false},
        {"[\"\\\"" + std::string(100'000, '{') + "\"]", false},
        {"[\"\\\\\"," + nested(MAX_JSON_DEPTH) + "]", true},
        {std::string(100'000, ']') + nested(MAX_JSON_DEPTH), false},  // stray closers never go below zero
    };
    for (auto const& c : cases)
        EXPECT_EQ(json_nests_deeper_than(c.text, MAX_JSON_DEPTH), c.too_deep) << c.text.substr(0, 40);
}

TEST(JsonDepth, PayloadsAreRefusedBeforeAnyValueIsBuilt)
{
    // 30,000 levels inside an argument, and 100,000 in a member followed by another member.
    auto role = R"({"role":{"boss":)" + nested(30'000) + "}}";
    auto member = R"({"a":)" + nested(100'000) + R"(,"b":1})";
    for (auto const& text : {role, member}) {
        auto parsed = parse_payload(text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error(), AppError::json("JSON nested more than 256 levels deep"));
    }
    auto deepest = parse_payload(nested(MAX_JSON_DEPTH));
    ASSERT_TRUE(deepest);
    Json copy = *deepest;
    EXPECT_EQ(copy.dump().size(), 2 * MAX_JSON_DEPTH + 1);
}

}  // namespace
}  // namespace orvanta::ipc

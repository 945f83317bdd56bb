/*
 * Checks parse_string_list: an array of strings with surrounding whitespace parses to a vector,
 * while bare text, empty input, mixed element types, objects, a lone string, trailing text or null
 * elements fail with a Json-kind error, and nesting beyond 256 levels is refused.
 */
#include "ipc/json.hpp"

#include <gtest/gtest.h>

namespace orvanta::ipc {
namespace {

TEST(JsonTest, StringLists)
{
    EXPECT_EQ(parse_string_list(" [\"profit_query\", \"店铺\"] \n"),
              (std::vector<std::string>{"profit_query", "店铺"}));
    EXPECT_EQ(parse_string_list("[]"), std::vector<std::string>{});
    for (std::string_view bad : {"profit_query", "", "[\"a\", 1]", "{\"a\": \"b\"}", "\"a\"", "[\"a\"] x", "[null]"}) {
        auto parsed = parse_string_list(bad);
        ASSERT_FALSE(parsed) << bad;
        EXPECT_EQ(parsed.error().kind(), ErrorKind::Json) << bad;
    }
    // A stored list nested absurdly deep is refused before it is parsed.
    auto deep = parse_string_list(std::string(50'000, '[') + std::string(50'000, ']'));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), AppError::json("JSON nested more than 256 levels deep"));
}

}  // namespace
}  // namespace orvanta::ipc

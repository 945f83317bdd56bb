/*
 * Tests the codecs: base64 must round-trip every tail length and reject malformed text with exact
 * decoder messages, 32 bytes must hex-encode to 64 lowercase digits, and a string list must parse
 * only from a JSON array of strings.
 */
#include "codec.hpp"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Copies the characters as bytes so that decode results compare directly with the plain text.
std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(CodecTest, Base64RoundTripsEveryTailLength)
{
    struct Case {
        std::string_view plain, encoded;
    } const cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                       {"\xFB\xFF", "+/8="}};
    for (auto const& c : cases) {
        EXPECT_EQ(base64_encode(c.plain), c.encoded);
        EXPECT_EQ(base64_decode(c.encoded), bytes_of(c.plain)) << c.encoded;
    }
}

TEST(CodecTest, Base64DecodingIsStrict)
{
    struct Case {
        std::string_view text, error;
    } const cases[] = {
        {"Zg", "Invalid padding"},
        {"Zg=", "Invalid padding"},
        {"Zm8", "Invalid padding"},
        {"Zm9v=", "Invalid padding"},
        {"====", "Invalid padding"},
        {"Zm9vY", "Invalid input length"},
        {"Zm9vY===", "Invalid input length"},
        {"Zh==", "Invalid last symbol 104, offset 1."},
        {"Zm9=", "Invalid last symbol 57, offset 2."},
        {"Zg=a", "Invalid symbol 97, offset 3."},
        {"Zm 9v", "Invalid symbol 32, offset 2."},
        {"-_8=", "Invalid symbol 45, offset 0."},
    };
    // The exact error text is compared, so the decoder's messages are part of what is tested.
    for (auto const& c : cases) EXPECT_EQ(base64_decode(c.text), std::unexpected(std::string(c.error))) << c.text;
}

TEST(CodecTest, HexOf32Bytes)
{
    std::array<uint8_t, 32> bytes{};
    EXPECT_EQ(hex_encode_32(bytes), std::string(64, '0'));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(hex_encode_32(bytes), "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    bytes.fill(0xAB);
    // Digits come out in lower case.
    EXPECT_EQ(hex_encode_32(bytes).substr(0, 4), "abab");
}

TEST(CodecTest, StringLists)
{
    // Whitespace around the array is allowed, and non-ASCII elements are kept as they are.
    EXPECT_EQ(parse_string_list(" [\"profit_query\", \"店铺\"] \n"),
              (std::vector<std::string>{"profit_query", "店铺"}));
    EXPECT_EQ(parse_string_list("[]"), std::vector<std::string>{});
    // Each input is refused with a JSON error: a bare word, an empty text, a mixed array, an
    // object, a lone string, trailing text and a null element.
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
}  // namespace orvanta

#include "codec.hpp"
#include "util/utf8.hpp"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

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
    for (auto const& c : cases) EXPECT_EQ(base64_decode(c.text), std::unexpected(std::string(c.error))) << c.text;
}

TEST(CodecTest, HexOf32Bytes)
{
    std::array<uint8_t, 32> bytes{};
    EXPECT_EQ(hex_encode_32(bytes), std::string(64, '0'));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(hex_encode_32(bytes), "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    bytes.fill(0xAB);
    EXPECT_EQ(hex_encode_32(bytes).substr(0, 4), "abab");
}

TEST(CodecTest, Utf8Checks)
{
    struct Case {
        std::string_view bytes;
        std::optional<std::string> error;
        std::string lossy;
    } const cases[] = {
        {"数据 ok", std::nullopt, "数据 ok"},
        {"a\xFF" "b", "invalid utf-8 sequence of 1 bytes from index 1", "a\uFFFDb"},
        {"\xE6\x95" "x", "invalid utf-8 sequence of 2 bytes from index 0", "\uFFFDx"},
        {"ab\xE6\x95", "incomplete utf-8 byte sequence from index 2", "ab\uFFFD"},
        {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0", "\uFFFD\uFFFD"},      // overlong
        {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0", "\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0",
         "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
    };
    for (auto const& c : cases) {
        EXPECT_EQ(text::utf8_error(c.bytes), c.error) << testing::PrintToString(c.bytes);
        EXPECT_EQ(text::utf8_lossy(c.bytes), c.lossy) << testing::PrintToString(c.bytes);
    }
}

TEST(CodecTest, StringLists)
{
    EXPECT_EQ(parse_string_list(" [\"profit_query\", \"店铺\"] \n"),
              (std::vector<std::string>{"profit_query", "店铺"}));
    EXPECT_EQ(parse_string_list("[]"), std::vector<std::string>{});
    for (std::string_view bad : {"profit_query", "", "[\"a\", 1]", "{\"a\": \"b\"}", "\"a\"", "[\"a\"] x", "[null]"}) {
        auto parsed = parse_string_list(bad);
        ASSERT_FALSE(parsed) << bad;
        EXPECT_EQ(parsed.error().kind(), ErrorKind::Json) << bad;
    }
}

}  // namespace
}  // namespace orvanta

/*
 * Checks the UTF-8 helpers against fixed byte cases. utf8_error must give nothing for valid text,
 * or describe the first bad sequence by its length and starting index. utf8_lossy must put a
 * replacement character for each bad piece. path_text and is_valid_utf8 are checked on one path
 * and two strings. is_white_space is compared with ICU's white-space property on every code point.
 */
#include "util/utf8.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

namespace orvanta::text {
namespace {

TEST(Utf8Test, ErrorsAndLossyConversion)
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
        // PrintToString labels a failure with the input in escaped form, which raw bytes would not
        // print readably.
        EXPECT_EQ(utf8_error(c.bytes), c.error) << testing::PrintToString(c.bytes);
        EXPECT_EQ(utf8_lossy(c.bytes), c.lossy) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8Test, PathTextReplacesUndecodableBytes)
{
    EXPECT_EQ(path_text(std::filesystem::path("/数据/a\xFF.db")), "/数据/a\uFFFD.db");
    EXPECT_TRUE(is_valid_utf8("数据"));
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));
}

// The bridge cannot link ICU, so the white-space table is written out; it
// must agree with ICU's property on every code point.
TEST(Utf8Test, WhiteSpaceTableMatchesUnicode)
{
    int spaces = 0;
    // The loop runs to 0x10FFFF inclusive, so an entry wrong anywhere fails at that code point,
    // shown in hex.
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        bool expected = u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
        ASSERT_EQ(is_white_space(static_cast<char32_t>(c)), expected) << std::hex << c;
        spaces += expected;
    }
    EXPECT_EQ(spaces, 25);
}

}  // namespace
}  // namespace orvanta::text

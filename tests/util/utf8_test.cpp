/*
 * Tests the UTF-8 helpers used on text and paths: the text of the first fault, lossy conversion
 * with U+FFFD, path text, decoding one code point, and the white-space table. Random byte strings
 * are checked against ICU's decoder, and every code point is run through the decoder and the
 * table.
 */
#include "util/utf8.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace orvanta::text {
namespace {

TEST(Utf8Test, ErrorsAndLossyConversion)
{
    // Each maximal ill-formed prefix becomes one U+FFFD, so an overlong pair gives two and the
    // surrogate three. A valid lead cut off by the end gives one replacement and an "incomplete"
    // error.
    struct Case {
        std::string_view bytes;
        // The first fault's text, or nullopt when the bytes are valid.
        std::optional<std::string> error;
        std::string lossy;
    } const cases[] = {
        {"数据 ok", std::nullopt, "数据 ok"},
        {"a\xFF"
         "b",
         "invalid utf-8 sequence of 1 bytes from index 1", "a\uFFFDb"},
        {"\xE6\x95"
         "x",
         "invalid utf-8 sequence of 2 bytes from index 0", "\uFFFDx"},
        {"ab\xE6\x95", "incomplete utf-8 byte sequence from index 2", "ab\uFFFD"},
        {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0", "\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0", "\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0",
         "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
    };
    for (auto const& c : cases) {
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

// The checker against ICU's decoder on byte strings made of lead, trail and
// invalid bytes, after ASCII runs of every length around the 8-byte steps:
// the first fault's place and length, and the replacement of every ill-formed
// sequence by U+FFFD.
TEST(Utf8Test, FaultsAgreeWithIcu)
{
    unsigned char const alphabet[] = {0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                      0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    uint32_t seed = 12345;
    // A fixed-seed linear congruential generator keeps every run on the same 20,000 strings.
    auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int round = 0; round < 20000; ++round) {
        // Up to 11 ASCII bytes, then up to 6 drawn bytes, so faults start at offsets in and around
        // the 8-byte steps.
        std::string bytes(next() % 12, 'a');
        for (size_t n = next() % 7; n > 0; --n) bytes += static_cast<char>(alphabet[next() % sizeof alphabet]);
        std::optional<std::string> error;
        std::string lossy;
        int32_t const size = static_cast<int32_t>(bytes.size());
        for (int32_t i = 0; i < size;) {
            int32_t const start = i;
            UChar32 c;
            // U8_NEXT advances i past one code point, or past an ill-formed prefix, in which case
            // it sets c negative.
            U8_NEXT(reinterpret_cast<uint8_t const*>(bytes.data()), i, size, c);
            if (c >= 0) {
                lossy.append(bytes, static_cast<size_t>(start), static_cast<size_t>(i - start));
                continue;
            }
            lossy += "\uFFFD";
            auto const lead = static_cast<unsigned char>(bytes[static_cast<size_t>(start)]);
            // A fault that reaches the end and starts with a valid lead byte is a cut-off
            // sequence, reported with length 0 as incomplete; any other fault reports the bytes
            // ICU consumed.
            bool const truncated = i == size && lead >= 0xC2 && lead <= 0xF4;
            // Only the first fault names the error; later ones still add a U+FFFD.
            if (!error)
                error = utf8_fault_text({static_cast<size_t>(start), truncated ? 0 : static_cast<size_t>(i - start)});
        }
        ASSERT_EQ(utf8_error(bytes), error) << testing::PrintToString(bytes);
        ASSERT_EQ(utf8_lossy(bytes), lossy) << testing::PrintToString(bytes);
    }
}

TEST(Utf8Test, NextCodePointDecodesEveryScalarValue)
{
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are skipped because UTF-8 cannot encode them.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        uint8_t buffer[4];
        int32_t length = 0;
        U8_APPEND_UNSAFE(buffer, length, c);
        std::string_view encoded(reinterpret_cast<char const*>(buffer), static_cast<size_t>(length));
        size_t pos = 0;
        // pos must move past the whole encoding, one to four bytes.
        ASSERT_EQ(next_code_point(encoded, pos), static_cast<char32_t>(c)) << std::hex << c;
        ASSERT_EQ(pos, encoded.size()) << std::hex << c;
    }
}

// The bridge cannot link ICU, so the white-space table is written out; it
// must agree with ICU's property on every code point.
TEST(Utf8Test, WhiteSpaceTableMatchesUnicode)
{
    int spaces = 0;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        bool expected = u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
        ASSERT_EQ(is_white_space(static_cast<char32_t>(c)), expected) << std::hex << c;
        spaces += expected;
    }
    // Unicode's White_Space property holds 25 code points, so the count also confirms that the
    // loop met them all.
    EXPECT_EQ(spaces, 25);
}

}  // namespace
}  // namespace orvanta::text

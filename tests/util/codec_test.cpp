/*
 * Exercises the byte codecs. Standard Base64 must round-trip and must reject malformed text with
 * exact messages. The piecewise encoder and decoder must match the one-shot functions for any way
 * of splitting the input, error offsets included. The streaming UTF-8 checker must give the same
 * verdict as `text::utf8_error`. Hex encoding of 32 bytes is checked too.
 */
#include "util/codec.hpp"

#include <gtest/gtest.h>

#include "support/files.hpp"
#include "util/utf8.hpp"

namespace orvanta {
namespace {

using test::bytes_of;

TEST(CodecTest, Base64RoundTripsEveryTailLength)
{
    struct Case {
        std::string_view plain, encoded;
    } const cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                       {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xFB\xFF", "+/8="}};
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

// Splits `text` into pieces of the sizes in `sizes`, cycling, the rest in one.
std::vector<std::string_view> pieces_of(std::string_view text, std::vector<size_t> const& sizes)
{
    std::vector<std::string_view> pieces;
    // Example: 10 bytes with sizes {7, 1} give pieces of 7, 1 and 2. Empty text gives no pieces.
    // `sizes` must not be empty, since it is used as a modulus.
    for (size_t at = 0, k = 0; at < text.size(); ++k) {
        size_t size = std::min(sizes[k % sizes.size()], text.size() - at);
        pieces.push_back(text.substr(at, size));
        at += size;
    }
    return pieces;
}

// Sizes below, at and above Base64's 3-byte and 4-character groups, mixed cycles, and {1000},
// which sends the whole text in one piece.
std::vector<std::vector<size_t>> const PIECE_SIZES = {{1}, {2}, {3}, {4}, {5}, {7, 1}, {1, 2, 3}, {1000}};

TEST(CodecTest, Base64InPiecesIsTheSameAsAtOnce)
{
    std::string bytes;
    // `i * 37 + 11` wraps modulo 256 in the char, giving 300 varied bytes.
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 37 + 11);
    // Lengths covering empty input and each remainder modulo 3.
    for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{64}, size_t{299}, size_t{300}}) {
        auto const plain = std::string_view(bytes).substr(0, length);
        for (auto const& sizes : PIECE_SIZES) {
            Base64Encoder encoder;
            std::string text;
            for (auto piece : pieces_of(plain, sizes)) encoder.update(bytes_of(piece), text);
            encoder.finish(text);
            EXPECT_EQ(text, base64_encode(plain)) << length << " in " << testing::PrintToString(sizes);

            Base64Decoder decoder;
            std::vector<uint8_t> decoded;
            // The encoded text is cut the same way as the plain text, so splits also land inside
            // 4-character groups.
            for (auto piece : pieces_of(text, sizes)) EXPECT_TRUE(decoder.update(piece, decoded));
            EXPECT_TRUE(decoder.finish(decoded));
            EXPECT_EQ(decoded, bytes_of(plain)) << length << " in " << testing::PrintToString(sizes);
        }
    }
}

TEST(CodecTest, Base64DecodingInPiecesFailsAlike)
{
    // Each fault found in pieces has the whole-text decoder's text, offsets
    // counted from the start of the whole text.
    for (std::string_view text :
         {"Zg", "Zg=", "Zm9v=", "====", "Zm9vY", "Zm9vY===", "Zh==", "Zm9=", "Zg=a", "Zm 9v", "-_8=", "Zm9vYmFy\nZm9v",
          "Zm9vYmFyZm9vYmFy!", "Zm9vYmFyZg==Zg==", "Zm9vYmFyZm9vYh=="}) {
        auto whole = base64_decode(text);
        ASSERT_FALSE(whole) << text;
        for (auto const& sizes : PIECE_SIZES) {
            Base64Decoder decoder;
            std::vector<uint8_t> decoded;
            // `update` results are ignored here; whatever was found must come out of `finish` with
            // the whole-text message and offsets.
            for (auto piece : pieces_of(text, sizes)) decoder.update(piece, decoded);
            EXPECT_FALSE(decoder.finish(decoded));
            EXPECT_EQ(decoder.error(), whole.error()) << text << " in " << testing::PrintToString(sizes);
        }
    }
}

TEST(CodecTest, Utf8InPiecesJudgesAsAtOnce)
{
    std::string_view const texts[] = {
        "",
        "plain ascii text",
        "价格与名称",
        "\xF0\x9F\x98\x80 emoji",
        "ok\xC3(",
        "\xFF",
        "abc\xE4\xBD",
        "\xE0\x80\x80",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "ends in \xF0\x9F\x98",
        "12345678\xC3\xA9\x80",
        "long ascii run before a fault: 0123456789abcdef\xC0\xAF",
    };
    for (auto text : texts) {
        // The one-shot verdict is the reference. Splits may fall inside a multi-byte sequence,
        // which the checker must carry across pieces.
        auto expected = text::utf8_error(text);
        for (auto const& sizes : PIECE_SIZES) {
            Utf8Checker checker;
            for (auto piece : pieces_of(text, sizes)) checker.update(piece);
            EXPECT_EQ(checker.finish(), expected)
                << testing::PrintToString(text) << " in " << testing::PrintToString(sizes);
        }
    }
}

TEST(CodecTest, HexOf32Bytes)
{
    std::array<uint8_t, 32> bytes{};
    // All-zero bytes give 64 `0` characters, two per byte; the digits are lower-case.
    EXPECT_EQ(hex_encode_32(bytes), std::string(64, '0'));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(hex_encode_32(bytes), "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    bytes.fill(0xAB);
    EXPECT_EQ(hex_encode_32(bytes).substr(0, 4), "abab");
}

}  // namespace
}  // namespace orvanta

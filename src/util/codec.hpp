#pragma once
// Byte and text codecs shared by the vault, backups and MCP tokens: strict
// standard base64, lowercase hex and UTF-8 checking of text in pieces.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"

namespace orvanta {

// Standard alphabet with "=" padding, no line breaks.
std::string base64_encode(std::span<uint8_t const> bytes);
inline std::string base64_encode(std::string_view text)
{
    return base64_encode(std::span(reinterpret_cast<uint8_t const*>(text.data()), text.size()));
}

// Strict decoding: the standard alphabet only, canonical padding, and zero
// trailing bits in the last symbol. The error is the decoder's text, which
// callers put after their own prefix.
std::expected<std::vector<uint8_t>, std::string> base64_decode(std::string_view text);

// Base64 of bytes that arrive in pieces: the text written is exactly
// base64_encode of all the pieces together, whatever their sizes.
class Base64Encoder {
public:
    // The most text update() appends for `size` bytes.
    static size_t max_text_size(size_t size) { return (size + 2) / 3 * 4; }
    // Appends the text of every complete 3-byte group so far to `out`.
    void update(std::span<uint8_t const> bytes, std::string& out);
    // Appends the last group with its padding; the encoder is then empty.
    void finish(std::string& out);

private:
    uint8_t m_carry[2] = {};
    size_t m_carry_size = 0;
};

// Strict base64 of text that arrives in pieces, with the same rules and the
// same error texts (offsets counted from the start of the whole text) as
// base64_decode. After the first fault it decodes nothing more.
class Base64Decoder {
public:
    // The most bytes update() appends for `size` characters.
    static size_t max_byte_size(size_t size) { return (size + 3) / 4 * 3; }
    // Appends the bytes of every complete 4-symbol group to `out`; false
    // once the text has a fault.
    bool update(std::string_view text, std::vector<uint8_t>& out);
    // Checks the end (length, padding, trailing bits) and appends the last bytes.
    bool finish(std::vector<uint8_t>& out);
    bool failed() const { return !m_error.empty(); }
    std::string const& error() const { return m_error; }

private:
    bool fault(std::string text);

    uint64_t m_offset = 0;   // characters seen
    uint64_t m_symbols = 0;  // characters before the first "="
    bool m_in_padding = false;
    char m_group[4] = {};
    size_t m_group_size = 0;
    std::string m_error;
};

// UTF-8 checking of bytes that arrive in pieces: the same verdict and text
// as text::utf8_error of all the pieces together.
class Utf8Checker {
public:
    void update(std::string_view bytes);
    // Ends the input; absent when it all was valid UTF-8.
    std::optional<std::string> const& finish();
    // True once the bytes so far hold a fault (an unfinished sequence at their end is none yet).
    bool failed() const { return m_error.has_value(); }

private:
    void check(std::string_view bytes);

    uint64_t m_offset = 0;  // index of the first byte of m_pending
    std::string m_pending;  // an unfinished sequence from the end of the last piece
    bool m_done = false;
    std::optional<std::string> m_error;
};

// Each byte as two lowercase hex digits, high nibble first: 64 characters.
std::string hex_encode_32(std::array<uint8_t, 32> const& bytes);

}  // namespace orvanta

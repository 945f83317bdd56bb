#pragma once
// Byte and text codecs shared by the vault, backups and MCP tokens: strict
// standard base64, lowercase hex, UTF-8 checks and JSON lists of texts.

#include <array>
#include <cstdint>
#include <expected>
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

// Each byte as two lowercase hex digits, high nibble first: 64 characters.
std::string hex_encode_32(std::array<uint8_t, 32> const& bytes);

// The whole text must be one JSON array of strings (surrounding white space allowed).
Result<std::vector<std::string>> parse_string_list(std::string_view text);

}  // namespace orvanta

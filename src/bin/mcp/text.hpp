#pragma once
// Small text readings of the bridge: blank lines and the port setting.

#include <cstdint>
#include <string_view>

namespace orvanta::mcp {

// True when the text (valid UTF-8) holds nothing but Unicode white space.
bool is_blank(std::string_view text);

// The endpoint port from its environment text: decimal digits with an
// optional leading plus sign, fitting 16 bits. Anything else reads as 0.
std::uint16_t parse_port(std::string_view text);

}  // namespace orvanta::mcp

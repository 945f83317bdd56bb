#include "mcp/text.hpp"

#include <charconv>

#include "util/utf8.hpp"

namespace orvanta::mcp {

bool is_blank(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!text::is_white_space(text::next_code_point(text, pos))) return false;
    }
    return true;
}

std::uint16_t parse_port(std::string_view text)
{
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // from_chars takes no sign for an unsigned type, so "-1" and "++1" fail here.
    std::uint16_t port = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc{} || end != text.data() + text.size()) return 0;
    return port;
}

}  // namespace orvanta::mcp

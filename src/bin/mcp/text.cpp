#include "mcp/text.h"

#include <charconv>

#include "util/utf8.hpp"

namespace orvanta::mcp {

namespace {

// Decodes the code point at `pos` of valid UTF-8 and moves `pos` past it.
char32_t next_code_point(std::string_view text, std::size_t& pos)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        pos += 1;
        return lead;
    }
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t cp = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    pos += length;
    return cp;
}

}

bool is_blank(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!text::is_white_space(next_code_point(text, pos)))
            return false;
    }
    return true;
}

std::uint16_t parse_port(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // from_chars takes no sign for an unsigned type, so "-1" and "++1" fail here.
    std::uint16_t port = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc {} || end != text.data() + text.size())
        return 0;
    return port;
}

}

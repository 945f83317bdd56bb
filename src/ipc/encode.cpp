#include "ipc/encode.hpp"

#include <array>
#include <cmath>

#include <nlohmann/detail/conversions/to_chars.hpp>

namespace orvanta::ipc::text {

namespace {

constexpr char HEX[] = "0123456789abcdef";

void write_escape(std::string& out, uint32_t unit)
{
    char escape[6] = {'\\',           'u', HEX[(unit >> 12) & 0xf], HEX[(unit >> 8) & 0xf], HEX[(unit >> 4) & 0xf],
                      HEX[unit & 0xf]};
    out.append(escape, sizeof escape);
}

void write_code_point(std::string& out, uint32_t code_point)
{
    if (code_point <= 0xffff) {
        write_escape(out, code_point);
    } else {
        // 0xd7c0 is 0xd800 minus (0x10000 >> 10), which folds the 0x10000 offset into the high
        // half. So U+1F600 gives 0xd7c0 + 0x7d = 0xd83d, then 0xdc00 + 0x200 = 0xde00.
        write_escape(out, 0xd7c0 + (code_point >> 10));
        write_escape(out, 0xdc00 + (code_point & 0x3ff));
    }
}

// Bytes written as they are: printable ASCII except the quote and the backslash.
constexpr std::array<bool, 256> PLAIN = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7f; ++c) plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

bool is_continuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xbf)
{
    return byte >= low && byte <= high;
}

}  // namespace

void write_string(std::string& out, std::string_view value)
{
    auto const* bytes = reinterpret_cast<unsigned char const*>(value.data());
    size_t const size = value.size();
    out += '"';
    size_t i = 0;
    while (i < size) {
        size_t run = i;
        while (run < size && PLAIN[bytes[run]]) ++run;
        if (run > i) {
            out.append(value.data() + i, run - i);
            i = run;
            // Stops here when the text ends in a plain run, so bytes[size] is never read.
            if (i == size) break;
        }
        unsigned char const lead = bytes[i];
        if (lead < 0x80) {
            switch (lead) {
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: write_escape(out, lead);  // the other control characters and DEL
            }
            ++i;
            continue;
        }
        // A multi-byte sequence, checked as a strict UTF-8 decoder does: no
        // overlong forms, no surrogates, nothing above U+10FFFF. A bad
        // sequence becomes one U+FFFD; the byte that broke it is read again
        // as the start of the next character.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;  // range of the second byte
        uint32_t code_point = 0;
        // Leads 0xc0 and 0xc1 could only start overlong two-byte forms. Like 0x80–0xc1 and
        // 0xf5–0xff, they fall to the branch that writes one U+FFFD per byte.
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            code_point = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            code_point = lead & 0x0f;
            // After 0xe0, a second byte below 0xa0 would be overlong; after 0xed, one above 0x9f
            // would encode U+D800–U+DFFF.
            if (lead == 0xe0) low = 0xa0;
            if (lead == 0xed) high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            code_point = lead & 0x07;
            // After 0xf0, a second byte below 0x90 would be overlong; after 0xf4, one above 0x8f
            // would pass U+10FFFF.
            if (lead == 0xf0) low = 0x90;
            if (lead == 0xf4) high = 0x8f;
        } else {
            write_escape(out, 0xfffd);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k < length; ++k) {
            if (i + k >= size) break;
            unsigned char const byte = bytes[i + k];
            if (!(k == 1 ? is_continuation(byte, low, high) : is_continuation(byte))) break;
            code_point = (code_point << 6) | (byte & 0x3f);
        }
        if (k < length) {
            write_escape(out, 0xfffd);
            // k counts the lead plus the continuation bytes accepted, so the byte that failed is
            // read next. Bytes e2 28 give one U+FFFD, then '(' as plain text; a text ending in e2
            // 82 gives one U+FFFD for both.
            i += k;
            continue;
        }
        write_code_point(out, code_point);
        i += length;
    }
    out += '"';
}

void write_double(std::string& out, double value)
{
    // Tested before to_chars, so the library's routine only ever sees finite values.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char digits[64];
    char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

void write_json(std::string& out, Json const& value)
{
    // Markers are dropped first, so parse_payload's duplicate-key records never reach the page.
    // The dump arguments ask for no indentation, ASCII-only output and replacement of invalid
    // UTF-8.
    out += without_markers(value).dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace orvanta::ipc::text

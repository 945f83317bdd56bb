#include "util/utf8.hpp"

#include <cstdint>

namespace orvanta::text {

namespace {

// The first invalid UTF-8 sequence at or after `from`: its index and the
// number of bytes that form it (0 when the input ends inside a sequence).
struct Utf8Fault {
    size_t index;
    size_t length;
};

std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes, size_t from)
{
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    size_t i = from;
    while (i < bytes.size()) {
        unsigned char lead = at(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t width = 0;
        unsigned char second_low = 0x80, second_high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) width = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            width = 3;
            if (lead == 0xE0) second_low = 0xA0;
            if (lead == 0xED) second_high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            width = 4;
            if (lead == 0xF0) second_low = 0x90;
            if (lead == 0xF4) second_high = 0x8F;
        } else {
            return Utf8Fault{i, 1};
        }
        for (size_t k = 1; k < width; ++k) {
            if (i + k >= bytes.size()) return Utf8Fault{i, 0};
            unsigned char next = at(i + k);
            unsigned char low = k == 1 ? second_low : 0x80;
            unsigned char high = k == 1 ? second_high : 0xBF;
            if (next < low || next > high) return Utf8Fault{i, k};
        }
        i += width;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> utf8_error(std::string_view bytes)
{
    auto fault = find_utf8_fault(bytes, 0);
    if (!fault) return std::nullopt;
    if (fault->length == 0) return "incomplete utf-8 byte sequence from index " + std::to_string(fault->index);
    return "invalid utf-8 sequence of " + std::to_string(fault->length) + " bytes from index " + std::to_string(fault->index);
}

std::string utf8_lossy(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    size_t done = 0;
    while (auto fault = find_utf8_fault(bytes, done)) {
        out.append(bytes.substr(done, fault->index - done));
        out += "\xEF\xBF\xBD";
        if (fault->length == 0) return out;
        done = fault->index + fault->length;
    }
    out.append(bytes.substr(done));
    return out;
}

bool is_white_space(char32_t cp)
{
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

}  // namespace orvanta::text

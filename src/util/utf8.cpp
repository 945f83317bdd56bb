/*
 * Validates UTF-8 by hand against the well-formed byte ranges, and builds the error text and the
 * lossy copy on that one scanner. next_code_point and is_white_space decode and classify single
 * code points without any checks of their own.
 */
#include "util/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace orvanta::text {

std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes, size_t from)
{
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    size_t i = from;
    while (i < bytes.size()) {
        // Eight ASCII bytes at a time: most text (and every backup) is ASCII.
        while (i + 8 <= bytes.size()) {
            uint64_t word;
            // memcpy reads the eight bytes without needing alignment; any set high bit means a
            // non-ASCII byte inside, which is then handled one byte at a time below.
            std::memcpy(&word, bytes.data() + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i == bytes.size()) break;
        unsigned char lead = at(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t width = 0;
        unsigned char second_low = 0x80, second_high = 0xBF;
        // C0 and C1 could only encode overlong ASCII, so two-byte leads start at C2.
        if (lead >= 0xC2 && lead <= 0xDF) width = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            width = 3;
            // Narrowed second-byte ranges exclude overlong forms (E0, F0), UTF-16 surrogates (ED)
            // and code points past U+10FFFF (F4).
            if (lead == 0xE0) second_low = 0xA0;
            if (lead == 0xED) second_high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            width = 4;
            if (lead == 0xF0) second_low = 0x90;
            if (lead == 0xF4) second_high = 0x8F;
        } else {
            // A continuation byte or F5..FF in lead position is a one-byte fault.
            return Utf8Fault{i, 1};
        }
        for (size_t k = 1; k < width; ++k) {
            if (i + k >= bytes.size()) return Utf8Fault{i, 0};
            unsigned char next = at(i + k);
            unsigned char low = k == 1 ? second_low : 0x80;
            unsigned char high = k == 1 ? second_high : 0xBF;
            // The fault length is the count of bytes before the bad one: for E2 28 the length is
            // 1, and 28 is scanned again as ASCII.
            if (next < low || next > high) return Utf8Fault{i, k};
        }
        i += width;
    }
    return std::nullopt;
}

std::string utf8_fault_text(Utf8Fault fault)
{
    if (fault.length == 0) return "incomplete utf-8 byte sequence from index " + std::to_string(fault.index);
    return "invalid utf-8 sequence of " + std::to_string(fault.length) + " bytes from index " +
           std::to_string(fault.index);
}

std::optional<std::string> utf8_error(std::string_view bytes)
{
    auto fault = find_utf8_fault(bytes, 0);
    if (!fault) return std::nullopt;
    return utf8_fault_text(*fault);
}

std::string utf8_lossy(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    size_t done = 0;
    while (auto fault = find_utf8_fault(bytes, done)) {
        out.append(bytes.substr(done, fault->index - done));
        out += "\xEF\xBF\xBD";
        // A truncated sequence can only end the input, so one replacement covers it: "a\xE2\x82"
        // becomes "a" followed by U+FFFD.
        if (fault->length == 0) return out;
        done = fault->index + fault->length;
    }
    out.append(bytes.substr(done));
    return out;
}

char32_t next_code_point(std::string_view valid_utf8, size_t& pos)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(valid_utf8[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        pos += 1;
        return lead;
    }
    size_t const length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // 0x7F >> length keeps the payload bits of the lead: for C3 A9, 0x03 << 6 | 0x29 gives U+00E9.
    char32_t code_point = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) code_point = (code_point << 6) | (byte(pos + i) & 0x3F);
    pos += length;
    return code_point;
}

bool is_white_space(char32_t cp)
{
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

}  // namespace orvanta::text

/*
 * Trims and checks UTF-8 text by decoding one code point at a time with ICU's U8_NEXT, then
 * classifying it with is_white_space or u_charType.
 */
#include "util/text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace orvanta::text {

namespace {

bool space_at(std::string_view value, size_t i, size_t& length)
{
    int32_t offset = static_cast<int32_t>(i);
    UChar32 c;
    U8_NEXT(reinterpret_cast<uint8_t const*>(value.data()), offset, static_cast<int32_t>(value.size()), c);
    // U8_NEXT always moves past at least one byte, even on an ill-formed sequence (c < 0, never
    // counted as space), so the callers' loops always advance.
    length = static_cast<size_t>(offset) - i;
    return c >= 0 && is_white_space(static_cast<char32_t>(c));
}

}  // namespace

std::string trim(std::string_view value)
{
    size_t begin = 0;
    size_t length = 0;
    while (begin < value.size() && space_at(value, begin, length)) begin += length;
    size_t end = begin;
    // keep marks the end of the last non-space code point: for "  a b \t" begin is 2 and keep is
    // 5, giving "a b".
    size_t keep = begin;
    while (end < value.size()) {
        bool space = space_at(value, end, length);
        end += length;
        if (!space) keep = end;
    }
    return std::string(value.substr(begin, keep - begin));
}

bool is_blank(std::string_view value) { return trim(value).empty(); }

bool has_hidden_character(std::string_view value)
{
    auto const* bytes = reinterpret_cast<uint8_t const*>(value.data());
    auto const length = static_cast<int32_t>(value.size());
    int32_t offset = 0;
    while (offset < length) {
        UChar32 c;
        U8_NEXT(bytes, offset, length, c);
        if (c < 0) return true;
        switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR: return true;
        default: break;
        }
    }
    return false;
}

}  // namespace orvanta::text

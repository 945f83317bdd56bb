#include "util/text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace orvanta::text {

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when there is none.
size_t sequence_length(std::string_view bytes, size_t i)
{
    int32_t offset = static_cast<int32_t>(i);
    UChar32 c;
    U8_NEXT(reinterpret_cast<uint8_t const*>(bytes.data()), offset, static_cast<int32_t>(bytes.size()), c);
    return c < 0 ? 0 : static_cast<size_t>(offset) - i;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t length = sequence_length(bytes, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Skip the maximal invalid prefix the way a lossy decoder does: one byte at a time
            // unless it starts a truncated sequence.
            ++i;
            while (i < bytes.size() && (static_cast<uint8_t>(bytes[i]) & 0xC0) == 0x80 && sequence_length(bytes, i) == 0)
                ++i;
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        size_t length = sequence_length(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

namespace {

bool space_at(std::string_view value, size_t i, size_t& length)
{
    int32_t offset = static_cast<int32_t>(i);
    UChar32 c;
    U8_NEXT(reinterpret_cast<uint8_t const*>(value.data()), offset, static_cast<int32_t>(value.size()), c);
    length = static_cast<size_t>(offset) - i;
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

}  // namespace

std::string trim(std::string_view value)
{
    size_t begin = 0;
    size_t length = 0;
    while (begin < value.size() && space_at(value, begin, length)) begin += length;
    size_t end = begin;
    size_t keep = begin;
    while (end < value.size()) {
        bool space = space_at(value, end, length);
        end += length;
        if (!space) keep = end;
    }
    return std::string(value.substr(begin, keep - begin));
}

bool is_blank(std::string_view value) { return trim(value).empty(); }

}  // namespace orvanta::text

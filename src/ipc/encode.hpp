#pragma once
// The one generic encoder of results: records become objects with their
// keys in declared order, absent values null (or no key at all for omit_null
// fields). Values are written straight to JSON text, with no tree per row;
// the text is byte for byte what the JSON library's dump writes for the same
// value built as a tree with ASCII-only output and invalid UTF-8 replaced:
// non-ASCII and control characters as lower-case \uXXXX escapes, doubles in
// its shortest round-trip form ("1.0", "1e+21", "-0.0"), NaN and infinities
// as null.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ipc/json.hpp"
#include "ipc/record.hpp"

namespace orvanta::ipc {

namespace text {

// A JSON string literal of `value`, quotes included.
void write_string(std::string& out, std::string_view value);
void write_double(std::string& out, double value);
// A raw JSON value as the page receives it (the parser's hidden members left out).
void write_json(std::string& out, Json const& value);

template <typename I>
void write_integer(std::string& out, I value)
{
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

}  // namespace text

template <typename T>
void encode_to(std::string& out, T const& value);

// Appends the JSON object of a record, each present member's value written
// by `write(out, field, member)` after its key.
template <typename T, typename Write>
void encode_record_to(std::string& out, T const& value, Write&& write)
{
    out += '{';
    bool first = true;
    auto one = [&](auto const& field) {
        auto const& member = value.*(field.member);
        if (field.omit_when_null) {
            if constexpr (is_optional_v<std::decay_t<decltype(member)>>) {
                if (!member) return;
                if constexpr (std::is_same_v<typename std::decay_t<decltype(member)>::value_type, Json>)
                    if (member->is_null()) return;
            }
        }
        if (!first) out += ',';
        first = false;
        text::write_string(out, field.key);
        out += ':';
        write(out, field, member);
    };
    std::apply([&](auto const&... field) { (one(field), ...); }, Record<T>::fields);
    out += '}';
}

// Appends the JSON text of `value` to `out`.
template <typename T>
void encode_to(std::string& out, T const& value)
{
    if constexpr (is_optional_v<T>) {
        if (value) encode_to(out, *value);
        else out += "null";
    } else if constexpr (std::is_same_v<T, std::string>) {
        text::write_string(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_floating_point_v<T>) {
        text::write_double(out, static_cast<double>(value));
    } else if constexpr (std::is_integral_v<T>) {
        text::write_integer(out, value);
    } else if constexpr (std::is_same_v<T, Json>) {
        text::write_json(out, value);
    } else if constexpr (is_vector<T>::value) {
        out += '[';
        bool first = true;
        for (auto const& element : value) {
            if (!first) out += ',';
            first = false;
            encode_to(out, element);
        }
        out += ']';
    } else if constexpr (is_named_enum<T>::value) {
        text::write_string(out, enum_name(value));
    } else if constexpr (is_record<T>::value) {
        encode_record_to(out, value,
                         [](std::string& text, auto const& /*field*/, auto const& member) { encode_to(text, member); });
    } else {
        static_assert(sizeof(T) == 0, "no encoder for this type");
    }
}

// The JSON text of `value`.
template <typename T>
std::string encode_text(T const& value)
{
    std::string out;
    encode_to(out, value);
    return out;
}

// The value as a JSON tree, read back from its text (for callers that keep
// or inspect it rather than send it).
template <typename T>
Json encode(T const& value)
{
    return Json::parse(encode_text(value));
}

}  // namespace orvanta::ipc

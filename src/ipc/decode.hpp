/*
 * Decodes command arguments with decode<T>, which picks a branch at compile time from T:
 * optionals, strings, booleans, range-checked integers, doubles, raw JSON, vectors, string-keyed
 * maps, named enums and records. Named enums and records go to detail helpers driven by the
 * EnumNames and Record tables. Every failure is a plain reason string. In any container or record,
 * the first failure stops decoding and passes upward unchanged, with no path added. A record is
 * read either from an object by key or from an array by field position.
 */
#pragma once
// The one generic decoder of command arguments. Failures carry the reason
// text in the words of the page-facing argument errors ("missing field `x`",
// "invalid type: integer `5`, expected a string", ...).

#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <fmt/core.h>

#include "ipc/json.hpp"
#include "ipc/record.hpp"

namespace orvanta::ipc {

template <typename T>
using Decoded = std::expected<T, std::string>;

template <typename T>
Decoded<T> decode(Json const& value);

// Only std::map keyed by std::string matches. A map with any other key type falls through to the
// static_assert.
template <typename T>
struct is_text_map : std::false_type {
};
template <typename V>
struct is_text_map<std::map<std::string, V>> : std::true_type {
};

namespace detail {

inline std::string invalid_type(Json const& value, std::string_view expected)
{
    return fmt::format("invalid type: {}, expected {}", describe_unexpected(value), expected);
}

template <typename I>
constexpr std::string_view integer_name()
{
    if constexpr (std::is_same_v<I, int64_t>) return "i64";
    else if constexpr (std::is_same_v<I, int32_t>) return "i32";
    else if constexpr (std::is_same_v<I, int16_t>) return "i16";
    else if constexpr (std::is_same_v<I, int8_t>) return "i8";
    else if constexpr (std::is_same_v<I, uint64_t>) return "u64";
    else if constexpr (std::is_same_v<I, uint32_t>) return "u32";
    else if constexpr (std::is_same_v<I, uint16_t>) return "u16";
    else return "u8";
}

template <typename I>
Decoded<I> decode_integer(Json const& value)
{
    constexpr auto name = integer_name<I>();
    // An unsigned JSON number is compared with I's maximum. For example, 300 into uint8_t gives
    // 300 > 255, which yields "invalid value: integer `300`, expected u8".
    if (value.is_number_unsigned()) {
        auto n = value.get<uint64_t>();
        if (n > static_cast<uint64_t>(std::numeric_limits<I>::max()))
            return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", n, name));
        return static_cast<I>(n);
    }
    if (value.is_number_integer()) {
        auto n = value.get<int64_t>();
        if constexpr (std::is_unsigned_v<I>) {
            if (n < 0) return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", n, name));
        } else {
            // A signed target checks both bounds. For example, -129 into int8_t is below -128 and
            // is refused.
            if (n < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
                n > static_cast<int64_t>(std::numeric_limits<I>::max()))
                return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", n, name));
        }
        return static_cast<I>(n);
    }
    // Floating-point numbers land here too, because they are neither unsigned nor integer JSON
    // numbers. So 1.5 is an invalid type, not an out-of-range value.
    return std::unexpected(invalid_type(value, name));
}

template <typename E>
Decoded<E> decode_enum(Json const& value)
{
    // The position of a name in names becomes the enumerator value, so the names must be listed in
    // enumerator order.
    auto const& names = EnumNames<E>::names;
    auto lookup = [&](std::string const& name) -> Decoded<E> {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<E>(i);
        // The wording depends on the count: one name, two names joined by "or", or a comma list.
        // For example, the names a, b, c give "expected one of `a`, `b`, `c`".
        std::string expected;
        if (names.size() == 1) {
            expected = fmt::format("expected `{}`", names[0]);
        } else if (names.size() == 2) {
            expected = fmt::format("expected `{}` or `{}`", names[0], names[1]);
        } else {
            expected = "expected one of ";
            for (size_t i = 0; i < names.size(); ++i) expected += fmt::format("{}`{}`", i ? ", " : "", names[i]);
        }
        return std::unexpected(fmt::format("unknown variant `{}`, {}", name, expected));
    };
    if (value.is_string()) return lookup(value.get<std::string>());
    if (value.is_object()) {
        // The object form is a single key naming the variant, with a null value. Markers are
        // stripped before the key count is checked.
        auto members = without_markers(value);
        if (members.size() != 1) return std::unexpected("invalid value: map, expected map with a single key");
        auto member = members.begin();
        auto const& unit = member.value();
        auto variant = lookup(member.key());
        // An unknown variant name is reported before a non-null value is.
        if (!variant) return variant;
        if (!unit.is_null()) return std::unexpected(invalid_type(unit, "unit"));
        return variant;
    }
    return std::unexpected(invalid_type(value, "string or map"));
}

template <typename T>
Decoded<T> decode_record(Json const& value)
{
    using R = Record<T>;
    constexpr size_t count = std::tuple_size_v<std::decay_t<decltype(R::fields)>>;
    // The record starts value-initialized, so fields that are not supplied keep what T{} gives
    // them.
    T record{};
    std::optional<std::string> error;

    if (value.is_array()) {
        // Extra array elements are refused before any field is decoded.
        if (value.size() > count)
            return std::unexpected(fmt::format("invalid length {}, expected fewer elements in array", value.size()));
        size_t index = 0;
        // The fold visits the fields in declaration order. Once error is set, the remaining fields
        // are skipped, so the first failure is the one reported.
        std::apply(
            [&](auto const&... field) {
                auto one = [&](auto const& f) {
                    if (error) return;
                    // Past the end of the array, a Defaulted field is skipped, but any other field
                    // fails. For example, three fields, two elements and a third field that is not
                    // Defaulted give "invalid length 2, expected struct <name> with 3 elements".
                    if (index >= value.size()) {
                        // A defaulted field may be left off the end of the array.
                        if (f.presence == Presence::Defaulted) return;
                        error = fmt::format("invalid length {}, expected struct {} with {} elements", index, R::name,
                                            count);
                        return;
                    }
                    using M = typename std::decay_t<decltype(f)>::Member;
                    auto decoded = decode<M>(value[index]);
                    if (!decoded) error = decoded.error();
                    else record.*(f.member) = std::move(*decoded);
                    ++index;
                };
                (one(field), ...);
            },
            R::fields);
        if (error) return std::unexpected(*error);
        return record;
    }

    if (!value.is_object()) return std::unexpected(invalid_type(value, fmt::format("struct {}", R::name)));

    // Only keys of the record's own fields are checked against the repeated keys. A repeated key
    // that belongs to no field does not cause an error.
    auto repeated = duplicate_keys(value);
    std::apply(
        [&](auto const&... field) {
            auto one = [&](auto const& f) {
                if (error) return;
                for (auto const& key : repeated) {
                    if (key == f.key) {
                        error = fmt::format("duplicate field `{}`", f.key);
                        return;
                    }
                }
                using M = typename std::decay_t<decltype(f)>::Member;
                // Keys that match no field are ignored, because only the record's keys are looked
                // up.
                auto it = value.find(std::string(f.key));
                if (it == value.end()) {
                    // A missing Required field fails. A missing field with any other presence
                    // keeps its T{} value.
                    if (f.presence == Presence::Required) error = fmt::format("missing field `{}`", f.key);
                    return;
                }
                auto decoded = decode<M>(*it);
                if (!decoded) error = decoded.error();
                else record.*(f.member) = std::move(*decoded);
            };
            (one(field), ...);
        },
        R::fields);
    if (error) return std::unexpected(*error);
    return record;
}

}  // namespace detail

template <typename T>
Decoded<T> decode(Json const& value)
{
    // Null gives an empty optional. Any other value is decoded as the inner type, and an inner
    // failure is returned unchanged.
    if constexpr (is_optional_v<T>) {
        if (value.is_null()) return T{};
        auto inner = decode<typename T::value_type>(value);
        if (!inner) return std::unexpected(inner.error());
        return T{std::move(*inner)};
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) return std::unexpected(detail::invalid_type(value, "a string"));
        return value.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) return std::unexpected(detail::invalid_type(value, "a boolean"));
        return value.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        return detail::decode_integer<T>(value);
    } else if constexpr (std::is_same_v<T, double>) {
        // Any JSON number is accepted, integers included.
        if (!value.is_number()) return std::unexpected(detail::invalid_type(value, "f64"));
        return value.get<double>();
    } else if constexpr (std::is_same_v<T, Json>) {
        return without_markers(value);
    } else if constexpr (is_vector<T>::value) {
        if (!value.is_array()) return std::unexpected(detail::invalid_type(value, "a sequence"));
        T out;
        // The vector stops at the first element that fails, and the message carries no element
        // index.
        out.reserve(value.size());
        for (auto const& element : value) {
            auto decoded = decode<typename T::value_type>(element);
            if (!decoded) return std::unexpected(decoded.error());
            out.push_back(std::move(*decoded));
        }
        return out;
    } else if constexpr (is_text_map<T>::value) {
        if (!value.is_object()) return std::unexpected(detail::invalid_type(value, "a map"));
        T out;
        // Markers are removed first, so they never become map entries.
        Json const members = without_markers(value);
        for (auto const& [key, member] : members.items()) {
            auto decoded = decode<typename T::mapped_type>(member);
            if (!decoded) return std::unexpected(decoded.error());
            out.insert_or_assign(key, std::move(*decoded));
        }
        return out;
    } else if constexpr (is_named_enum<T>::value) {
        return detail::decode_enum<T>(value);
    } else if constexpr (is_record<T>::value) {
        return detail::decode_record<T>(value);
    } else {
        // The condition depends on T, so the assertion fires only when this branch is instantiated
        // for a type with no decoder.
        static_assert(sizeof(T) == 0, "no decoder for this type");
    }
}

}  // namespace orvanta::ipc

#pragma once
// The one generic encoder of results: records become objects with their
// keys in declared order, absent values null.

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ipc/json.hpp"
#include "ipc/record.hpp"

namespace orvanta::ipc {

template <typename T>
Json encode(T const& value)
{
    if constexpr (is_optional_v<T>) {
        return value ? encode(*value) : Json(nullptr);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_arithmetic_v<T>) {
        return Json(value);
    } else if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (is_vector<T>::value) {
        Json array = Json::array();
        for (auto const& element : value) array.push_back(encode(element));
        return array;
    } else if constexpr (is_named_enum<T>::value) {
        return Json(std::string(enum_name(value)));
    } else if constexpr (is_record<T>::value) {
        Json object = Json::object();
        auto one = [&](auto const& field) {
            Json encoded = encode(value.*(field.member));
            if (field.omit_when_null && encoded.is_null()) return;
            object[std::string(field.key)] = std::move(encoded);
        };
        std::apply([&](auto const&... field) { (one(field), ...); }, Record<T>::fields);
        return object;
    } else {
        static_assert(sizeof(T) == 0, "no encoder for this type");
    }
}

}  // namespace orvanta::ipc

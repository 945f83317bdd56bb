#pragma once
// Declarative description of the records exchanged with the page. Each
// record lists its fields once (JSON key, member, presence, table column);
// the generic decoder and encoder and the database's record reader, SELECT
// and INSERT lists (database/record_columns.hpp) read this description.
//
//   ORVANTA_RECORD(StoreInput,
//       ipc::field("displayName", &StoreInput::display_name),
//       ipc::field("groupId", &StoreInput::group_id));   // optional<> members are optional
//
// A field's table column is its key in snake_case ("displayName" is
// display_name) unless the field names another with `.column("name")`,
// selects it with an SQL expression (`.sql("m.name")`, read back under the
// column name), or has none (`.no_column()`: computed after the read).
//
// Enumerations exchanged as their names use ORVANTA_ENUM(Role, "boss", "operator", ...)
// with the names in declaration order.

#include <array>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace orvanta::ipc {

enum class Presence { Required, Optional, Defaulted };

template <typename T>
struct is_optional : std::false_type {
};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {
};
template <typename T>
inline constexpr bool is_optional_v = is_optional<T>::value;

template <typename T>
struct is_vector : std::false_type {
};
template <typename T>
struct is_vector<std::vector<T>> : std::true_type {
};

template <typename T, typename M>
struct Field {
    using Owner = T;
    using Member = M;
    std::string_view key;
    M T::*member;
    Presence presence;
    bool omit_when_null = false;     // encoder leaves the key out when the value is absent
    std::string_view column_name{};  // empty: the key in snake_case
    std::string_view column_sql{};   // empty: the column itself
    bool stored = true;              // false: no column holds it

    constexpr Field column(std::string_view name) const
    {
        Field copy = *this;
        copy.column_name = name;
        return copy;
    }
    constexpr Field sql(std::string_view expression) const
    {
        Field copy = *this;
        copy.column_sql = expression;
        return copy;
    }
    constexpr Field no_column() const
    {
        Field copy = *this;
        copy.stored = false;
        return copy;
    }
};

// A field whose presence follows its type: std::optional members may be absent or null.
template <typename T, typename M>
constexpr Field<T, M> field(std::string_view key, M T::*member)
{
    return {key, member, is_optional_v<M> ? Presence::Optional : Presence::Required};
}

// A field that takes its member's default value when absent from an object.
template <typename T, typename M>
constexpr Field<T, M> defaulted(std::string_view key, M T::*member)
{
    return {key, member, Presence::Defaulted};
}

// An optional field that results leave out entirely while it is absent.
template <typename T, typename M>
constexpr Field<T, M> omit_null(std::string_view key, M T::*member)
{
    static_assert(is_optional_v<M>);
    return {key, member, Presence::Optional, true};
}

// Specialised for every record type by ORVANTA_RECORD.
template <typename T>
struct Record;

template <typename T, typename = void>
struct is_record : std::false_type {
};
template <typename T>
struct is_record<T, std::void_t<decltype(Record<T>::fields)>> : std::true_type {
};

// Specialised for every enumeration by ORVANTA_ENUM.
template <typename E>
struct EnumNames;

template <typename E, typename = void>
struct is_named_enum : std::false_type {
};
template <typename E>
struct is_named_enum<E, std::void_t<decltype(EnumNames<E>::names)>> : std::true_type {
};

// A type's name without its namespaces: "orvanta::StoreInput" is "StoreInput".
constexpr std::string_view unqualified(std::string_view name)
{
    auto colon = name.rfind("::");
    return colon == std::string_view::npos ? name : name.substr(colon + 2);
}

template <typename E>
constexpr std::string_view enum_name(E value)
{
    return EnumNames<E>::names[static_cast<size_t>(value)];
}

}  // namespace orvanta::ipc

#define ORVANTA_RECORD(Type, ...)                                                                                      \
    template <>                                                                                                        \
    struct orvanta::ipc::Record<Type> {                                                                                \
        static constexpr std::string_view name = orvanta::ipc::unqualified(#Type);                                     \
        static constexpr auto fields = std::make_tuple(__VA_ARGS__);                                                   \
    }

#define ORVANTA_ENUM(Type, ...)                                                                                        \
    template <>                                                                                                        \
    struct orvanta::ipc::EnumNames<Type> {                                                                             \
        static constexpr std::string_view type_name = #Type;                                                           \
        static constexpr auto names = std::to_array<std::string_view>({__VA_ARGS__});                                  \
    }

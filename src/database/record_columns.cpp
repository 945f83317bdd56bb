#include "database/record_columns.hpp"

#include <variant>

namespace orvanta::db {

std::string column_name(std::string_view key, std::string_view given)
{
    if (!given.empty()) return std::string(given);
    std::string name;
    name.reserve(key.size() + 4);
    for (char c : key) {
        if (c >= 'A' && c <= 'Z') {
            name += '_';
            name += static_cast<char>(c - 'A' + 'a');
        } else {
            name += c;
        }
    }
    return name;
}

std::string placeholders(size_t count, size_t first)
{
    std::string list;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) list += ", ";
        list += fmt::format("?{}", first + i);
    }
    return list;
}

void bind_param(SQLite::Statement& statement, int index, Param const& param)
{
    std::visit(
        [&](auto const& value) {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>) statement.bind(index);
            else if constexpr (std::is_same_v<V, int64_t> || std::is_same_v<V, double> ||
                               std::is_same_v<V, std::string>)
                statement.bind(index, value);
            else if constexpr (std::is_same_v<V, std::string_view>) statement.bind(index, std::string(value));
            else statement.bind(index, value.data(), static_cast<int>(value.size()));
        },
        param);
}

}  // namespace orvanta::db

/*
 * Turns record keys into column names and numbered parameter lists, the two string helpers that
 * the header's SELECT, INSERT and SET builders rest on.
 */
#include "database/record_columns.hpp"

#include <variant>

namespace orvanta::db {

std::string column_name(std::string_view key, std::string_view given)
{
    if (!given.empty()) return std::string(given);
    std::string name;
    name.reserve(key.size() + 4);
    for (char c : key) {
        // Each capital becomes an underscore plus its lower case, so "unitsSold" gives
        // "units_sold".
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

}  // namespace orvanta::db

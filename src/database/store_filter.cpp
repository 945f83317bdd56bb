/*
 * Builds a filtered list query, its SQL text and its bound parameters. Each filter that is present
 * pushes its value, then appends a placeholder numbered with the new parameter count.
 */
#include "database/store_filter.hpp"

#include <fmt/core.h>

namespace orvanta::store_filter {

Statement build(std::string_view select_from, Filters const& filters, std::string_view order_by)
{
    // "WHERE 1=1" lets every filter begin with AND, whether or not an earlier filter was added.
    Statement statement{fmt::format("{} WHERE 1=1", select_from), {}};
    if (filters.store_id) {
        statement.params.emplace_back(*filters.store_id);
        statement.sql += fmt::format(" AND store_id=?{}", statement.params.size());
    }
    if (filters.status) {
        statement.params.emplace_back(*filters.status);
        statement.sql += fmt::format(" AND status=?{}", statement.params.size());
    }
    statement.sql += fmt::format(" ORDER BY {}", order_by);
    return statement;
}

}  // namespace orvanta::store_filter

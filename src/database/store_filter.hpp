#pragma once
// List queries of the per-store back-office tables: an optional store filter
// and, for tables with a status, an optional status filter. Present filters
// are numbered in that order (?1 the store when given, then the status).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "error.hpp"

namespace orvanta::store_filter {

struct Filters {
    std::optional<std::string> store_id;  // present (also empty): rows of that store only
    std::optional<std::string> status;    // present (also empty): rows in that status only
};

struct Statement {
    std::string sql;
    std::vector<db::Param> params;
};

// The constant parts of one list read: the services name theirs, so that the
// statement checked for its query plan is the one they run.
struct ListQuery {
    std::string_view select_from;
    std::string_view order_by;
};

// "<select_from> WHERE 1=1[ AND store_id=?1][ AND status=?n] ORDER BY <order_by>".
// Every argument but `filters` is a constant of the code.
Statement build(std::string_view select_from, Filters const& filters, std::string_view order_by);
inline Statement build(ListQuery const& query, Filters const& filters)
{
    return build(query.select_from, filters, query.order_by);
}

// The rows of one list read, read as they are visited.
template <typename T>
db::Rows<T> rows(db::Connection& connection, ListQuery const& query, Filters const& filters, db::RowReader<T> reader)
{
    auto statement = build(query, filters);
    return db::Rows<T>(connection, std::move(statement.sql), std::move(statement.params), std::move(reader));
}

}  // namespace orvanta::store_filter

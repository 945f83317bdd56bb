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

// "<select_from> WHERE 1=1[ AND store_id=?1][ AND status=?n] ORDER BY <order_by>".
// Every argument but `filters` is a constant of the code.
Statement build(std::string_view select_from, Filters const& filters, std::string_view order_by);

template <typename T>
Result<std::vector<T>> list(db::Connection& connection, std::string_view select_from, Filters const& filters,
                            std::string_view order_by, db::RowReader<T> const& reader)
{
    auto statement = build(select_from, filters, order_by);
    return db::query<T>(connection, statement.sql, statement.params, reader);
}

}  // namespace orvanta::store_filter

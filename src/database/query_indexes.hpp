#pragma once
// Indexes that serve the filters, orders and sums of the list and summary
// reads. They are not a schema version: they are created (when missing) on
// every open after the migrations, so the stored version stays what older
// builds accept, a restored older file gets them on its first open, and a
// file carrying them still opens in an older build.

#include <string_view>

#include "database/db.hpp"
#include "error.hpp"

namespace orvanta::schema {

// CREATE INDEX IF NOT EXISTS statements only: running them again changes nothing.
extern std::string_view const QUERY_INDEXES_SQL;

// Creates every missing query index in one transaction.
Result<void> ensure_query_indexes(db::Connection& connection);

}  // namespace orvanta::schema

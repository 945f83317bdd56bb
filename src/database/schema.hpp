#pragma once
// Schema migrations of "app.db", from the stored user_version up to SCHEMA_VERSION.

#include <cstdint>
#include <span>
#include <string_view>

#include "database/db.hpp"
#include "error.hpp"

namespace orvanta::schema {

inline constexpr int32_t SCHEMA_VERSION = 17;

struct MigrationStep {
    std::string_view title;  // logged at info when the step runs
    std::string_view sql;    // the step's batch
};

// Step n takes the database from version n to n + 1.
std::span<MigrationStep const> migration_steps();

Result<int32_t> read_user_version(db::Connection& connection);
Result<void> write_user_version(db::Connection& connection, int32_t version);
Result<void> run_migrations(db::Connection& connection);

}  // namespace orvanta::schema

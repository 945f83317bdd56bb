#include "database/schema.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/core.h>

#include "database/schema_steps.hpp"
#include "logging.hpp"

namespace orvanta::schema {

std::span<MigrationStep const> migration_steps()
{
    static auto const steps = [] {
        std::array<MigrationStep, static_cast<std::size_t>(SCHEMA_VERSION)> all{};
        auto core = core_steps();
        auto business = business_steps();
        auto next = std::copy(core.begin(), core.end(), all.begin());
        std::copy(business.begin(), business.end(), next);
        return all;
    }();
    return steps;
}

Result<int32_t> read_user_version(db::Connection& connection)
{
    auto value = TRY(db::query_one<int64_t>(connection, "PRAGMA user_version", {}, db::read_integer0));
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return fail(AppError::database(fmt::format("Integer {} out of range at index 0", value)));
    return static_cast<int32_t>(value);
}

Result<void> write_user_version(db::Connection& connection, int32_t version)
{
    // A pragma takes no bound parameters; the value is a formatted integer.
    return db::execute_batch(connection, fmt::format("PRAGMA user_version = {}", version));
}

Result<void> run_migrations(db::Connection& connection)
{
    auto& logger = log::target(log::TARGET_SCHEMA);
    auto steps = migration_steps();

    int32_t version = TRY(read_user_version(connection));
    if (version > SCHEMA_VERSION)
        return fail(
            AppError::custom(fmt::format("数据库版本({})高于应用支持的版本({}), 请升级应用", version, SCHEMA_VERSION)));
    if (version < 0) return fail(AppError::custom(fmt::format("未知的数据库版本: {}", version)));

    while (version < SCHEMA_VERSION) {
        auto const& step = steps[static_cast<std::size_t>(version)];
        logger.info("{}", step.title);
        // The batch and its version record commit together: an interrupted
        // step leaves neither behind, so the next start runs it again from a
        // clean state instead of failing on what half of it already did.
        TRY_VOID(db::in_transaction(connection, [&]() -> Result<void> {
            TRY_VOID(db::execute_batch(connection, step.sql));
            return write_user_version(connection, version + 1);
        }));
        int32_t recorded = TRY(read_user_version(connection));
        if (recorded <= version) must_not_happen("user_version did not advance after a committed schema step");
        version = recorded;
    }

    logger.info("数据库迁移完成, 当前版本: {}", version);
    return {};
}

}  // namespace orvanta::schema

#pragma once
// A small database whose one table names where it came from, for the tests of
// start-up and restore that lay database files out by hand.

#include <cstdint>
#include <filesystem>
#include <string>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "database/db.hpp"
#include "support/succeeded.hpp"

namespace orvanta::test {

[[nodiscard]] inline testing::AssertionResult make_db(std::filesystem::path const& path, std::string const& marker,
                                                      int64_t user_version)
{
    auto made = [&]() -> Result<void> {
        auto connection = TRY(db::open(path));
        TRY_VOID(db::execute_batch(*connection, "CREATE TABLE origin(name TEXT)"));
        TRY_VOID(db::execute(*connection, "INSERT INTO origin(name) VALUES (?1)", {marker}));
        return db::execute_batch(*connection, fmt::format("PRAGMA user_version = {}", user_version));
    }();
    return succeeded(made) << " (making " << path << ")";
}

}  // namespace orvanta::test

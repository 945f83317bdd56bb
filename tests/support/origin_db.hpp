#pragma once
// A small database whose one table names where it came from, for the tests of
// start-up and restore that lay database files out by hand.

#include <cstdint>
#include <filesystem>
#include <string>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "database/db.hpp"

namespace orvanta::test {

inline void make_db(std::filesystem::path const& path, std::string const& marker, int64_t user_version)
{
    auto connection = db::open(path);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(db::execute_batch(**connection, "CREATE TABLE origin(name TEXT)"));
    ASSERT_TRUE(db::execute(**connection, "INSERT INTO origin(name) VALUES (?1)", {marker}));
    ASSERT_TRUE(db::execute_batch(**connection, fmt::format("PRAGMA user_version = {}", user_version)));
}

}  // namespace orvanta::test

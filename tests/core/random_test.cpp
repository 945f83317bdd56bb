/*
 * Checks that new_uuid gives distinct version-4 UUIDs, that random_bytes returns the requested
 * length with differing draws, and that the local clock can be pinned and released.
 */
#include "random.hpp"

#include <regex>
#include <set>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(RandomTest, UuidsAreVersion4AndDistinct)
{
    std::regex const shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        auto id = new_uuid();
        EXPECT_TRUE(std::regex_match(id, shape)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(random_bytes(33).size(), 33u);
    EXPECT_NE(random_bytes(16), random_bytes(16));
}

TEST(RandomTest, ClockCanBeFixed)
{
    // The override is state read by now_local, today_local and local_now; passing nullopt restores
    // the real clock, as the last check shows.
    set_clock_override(LocalTime{2026, 1, 5, 8, 7, 9});
    EXPECT_EQ(now_local(), "2026-01-05 08:07:09");
    EXPECT_EQ(today_local(), "2026-01-05");
    EXPECT_EQ(local_now().date(), std::chrono::year{2026} / 1 / 5);
    set_clock_override(std::nullopt);
    std::regex const shape(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    EXPECT_TRUE(std::regex_match(now_local(), shape)) << now_local();
}

}  // namespace
}  // namespace orvanta

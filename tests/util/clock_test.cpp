/*
 * Checks that a clock override fixes what `local_now`, `today_local` and `format_local_datetime`
 * report, and that clearing it returns to real time.
 */
#include "util/clock.hpp"

#include <regex>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(ClockTest, ClockCanBeFixed)
{
    set_clock_override(LocalTime{2026, 1, 5, 8, 7, 9});
    EXPECT_EQ(format_local_datetime(local_now()), "2026-01-05 08:07:09");
    EXPECT_EQ(today_local(), "2026-01-05");
    EXPECT_EQ(local_now().date(), std::chrono::year{2026} / 1 / 5);
    // The override is cleared before the real-time check, and so that later tests do not see the
    // fixed time. Real time is only checked for its `YYYY-MM-DD hh:mm:ss` shape.
    set_clock_override(std::nullopt);
    std::regex const shape(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    EXPECT_TRUE(std::regex_match(format_local_datetime(local_now()), shape)) << format_local_datetime(local_now());
}

}  // namespace
}  // namespace orvanta

#pragma once
// The one seam for the wall clock. Everything that needs the local date or
// time asks here, so tests can fix the clock.

#include <chrono>
#include <optional>
#include <string>

namespace orvanta {

// A local date and time to the second.
struct LocalTime {
    int year = 1970;
    unsigned month = 1;  // 1..12
    unsigned day = 1;    // 1..31
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;

    std::chrono::year_month_day date() const
    {
        return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    }
    bool operator==(LocalTime const&) const = default;
};

// The current local time, or the fixed time a test has set.
LocalTime local_now();
// "YYYY-MM-DD" of local_now().
std::string today_local();

// "YYYY-MM-DD HH:MM:SS", the form SQLite's datetime('now','localtime') writes.
std::string format_local_datetime(LocalTime const& time);
// "YYYY-MM-DD".
std::string format_local_date(LocalTime const& time);

// Tests only: make local_now() answer `fixed` until called with nullopt.
void set_clock_override(std::optional<LocalTime> fixed);

}  // namespace orvanta

#pragma once
// The one seam for randomness and the wall clock. Everything that needs
// random bytes, a new identifier or the local time asks here, so tests can
// fix the clock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {

// `count` bytes from the operating system's secure random source. A broken
// random source aborts the process: nothing here may continue without it.
std::vector<uint8_t> random_bytes(size_t count);

// A random UUID (version 4), hyphenated, lowercase: 36 characters.
std::string new_uuid();

// A local date and time to the second.
struct LocalTime {
    int year = 1970;
    unsigned month = 1;   // 1..12
    unsigned day = 1;     // 1..31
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
// "YYYY-MM-DD HH:MM:SS", the form SQLite's datetime('now','localtime') writes.
std::string now_local();
// "YYYY-MM-DD".
std::string today_local();

std::string format_local_datetime(LocalTime const& time);
std::string format_local_date(LocalTime const& time);

// Tests only: make local_now() answer `fixed` until called with nullopt.
void set_clock_override(std::optional<LocalTime> fixed);

}  // namespace orvanta

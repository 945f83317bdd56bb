/*
 * Reads the local wall clock, or a fixed time set through set_clock_override, and renders it as
 * zero-padded date and date-time text. The override is read and written only under one mutex.
 */
#include "util/clock.hpp"

#include <ctime>
#include <mutex>

#include <fmt/core.h>

#include "error.hpp"

namespace orvanta {

namespace {

std::mutex s_clock_mutex;
std::optional<LocalTime> s_clock_override;

}  // namespace

LocalTime local_now()
{
    {
        std::lock_guard lock(s_clock_mutex);
        // Only the override check holds the lock; the system clock is read after the lock is
        // released.
        if (s_clock_override) return *s_clock_override;
    }
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (!localtime_r(&now, &parts)) must_not_happen("localtime_r failed");
    // tm_year counts from 1900 and tm_mon from 0, hence the added offsets.
    return LocalTime{parts.tm_year + 1900, static_cast<unsigned>(parts.tm_mon + 1),
                     static_cast<unsigned>(parts.tm_mday), static_cast<unsigned>(parts.tm_hour),
                     static_cast<unsigned>(parts.tm_min),
                     // A leap second reads as the 59th, as SQLite does.
                     static_cast<unsigned>(parts.tm_sec > 59 ? 59 : parts.tm_sec)};
}

std::string format_local_date(LocalTime const& time)
{
    // The widths pad with zeros, so month 3 and day 7 print as 03 and 07.
    return fmt::format("{:04}-{:02}-{:02}", time.year, time.month, time.day);
}

std::string format_local_datetime(LocalTime const& time)
{
    return fmt::format("{} {:02}:{:02}:{:02}", format_local_date(time), time.hour, time.minute, time.second);
}

std::string today_local() { return format_local_date(local_now()); }

void set_clock_override(std::optional<LocalTime> fixed)
{
    std::lock_guard lock(s_clock_mutex);
    s_clock_override = fixed;
}

}  // namespace orvanta

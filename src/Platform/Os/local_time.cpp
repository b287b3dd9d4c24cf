#include "Platform/Os/local_time.hpp"

#include <chrono>

namespace platform::os {

std::optional<std::int64_t> local_time_to_epoch(std::tm tm) {
    // -1 is both the failure and the answer for 1969-12-31 23:59:59 UTC, a local time on one of
    // two days; mktime sets the weekday on success only, and a failure can leave it set where
    // the system says so, so the date decides too.
    const bool next_to_epoch = (tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31) ||
                               (tm.tm_year == 70 && tm.tm_mon == 0 && tm.tm_mday == 1);
    tm.tm_wday = -1;
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1) && (tm.tm_wday == -1 || !next_to_epoch)) return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

int local_utc_offset_at(std::int64_t unix_seconds) {
    const std::tm tm = broken_down_time(static_cast<std::time_t>(unix_seconds), false);
    const std::chrono::sys_days day{std::chrono::year{tm.tm_year + 1900} /
                                    std::chrono::month{static_cast<unsigned>(tm.tm_mon + 1)} /
                                    std::chrono::day{static_cast<unsigned>(tm.tm_mday)}};
    const std::int64_t as_utc = std::chrono::duration_cast<std::chrono::seconds>(day.time_since_epoch()).count() +
                                std::int64_t{tm.tm_hour} * 3600 + std::int64_t{tm.tm_min} * 60 + tm.tm_sec;
    return static_cast<int>(as_utc - unix_seconds);
}

}  // namespace platform::os

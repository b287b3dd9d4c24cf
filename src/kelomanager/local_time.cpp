#include "kelomanager/local_time.hpp"

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace kelomanager {

int local_utc_offset_at(std::int64_t unix_seconds) {
    const std::tm tm = detail::local_broken_down_time(static_cast<std::time_t>(unix_seconds));
    const std::int64_t as_utc = platform::days_from_civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) * 86400 +
                                tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    return static_cast<int>(as_utc - unix_seconds);
}

int current_local_utc_offset() {
    const auto now = std::chrono::system_clock::now();
    return local_utc_offset_at(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

std::int64_t instant_of(const platform::DateTime& when) {
    if (when.utc_offset_seconds) return when.to_unix_microseconds();
    std::tm tm{};
    tm.tm_year = when.year - 1900;
    tm.tm_mon = when.month - 1;
    tm.tm_mday = when.day;
    tm.tm_hour = when.hour;
    tm.tm_min = when.minute;
    tm.tm_sec = when.second;
    tm.tm_isdst = -1;
    tm.tm_wday = -1;  // mktime sets it on success only
    const std::time_t seconds = std::mktime(&tm);
    // -1 is also the answer for 1969-12-31 23:59:59 UTC, a local time on one of two days; a
    // failure leaves the weekday unset where the system says so. The C run-time on Windows
    // converts only the years 1970 to 3000.
    const bool next_to_epoch = (when.year == 1969 && when.month == 12 && when.day == 31) ||
                               (when.year == 1970 && when.month == 1 && when.day == 1);
    if (seconds == static_cast<std::time_t>(-1) && (tm.tm_wday == -1 || !next_to_epoch))
        throw std::out_of_range("the local time " + when.str() + " is outside what this system converts");
    return static_cast<std::int64_t>(seconds) * 1000000 + when.microsecond;
}

}  // namespace kelomanager

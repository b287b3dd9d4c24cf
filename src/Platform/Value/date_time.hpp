#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

/// A calendar date and time with microseconds and an optional UTC offset.
/// Without an offset it is a "naive" local time, as written.
struct DateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
    std::optional<int> utc_offset_seconds;

    /// "YYYY-MM-DD HH:MM:SS[.ffffff][+HH:MM]": microseconds only when not zero.
    std::string str() const;
    /// The same with "T" between date and time.
    std::string iso() const;

    /// Microseconds since 1970-01-01 00:00 UTC; a naive value counts as UTC.
    std::int64_t to_unix_microseconds() const;
    /// The instant `us` (microseconds since the epoch) shown at the given offset.
    static DateTime from_unix_microseconds(std::int64_t us, int utc_offset_seconds);

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

/// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(int year, int month, int day);
void civil_from_days(std::int64_t days, int& year, int& month, int& day);

}  // namespace platform

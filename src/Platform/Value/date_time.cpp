/*
 * Converts between civil dates and day counts since 1970-01-01, and between DateTime and
 * microseconds since the epoch, and formats DateTime as text. Floor division keeps the fields of
 * instants before 1970 in range.
 */
#include "Platform/Value/date_time.hpp"

#include <fmt/format.h>

#include <cstdlib>

namespace platform {

// Howard Hinnant's civil calendar algorithms.
std::int64_t days_from_civil(int y, int m, int d) {
    // Years start in March so the leap day is the last day of its year; January and February count
    // in the previous year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // doy counts from March 1 (0-365): month 3 maps to 0 and month 2 to 11, and (153*mp+2)/5 sums
    // the lengths of the months before it.
    const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: y=1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097+135080 is 719468,
    // so the result is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Taking out the era's leap days before dividing by 365 keeps yoe within 0-399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

namespace {

std::string render(const DateTime& t, char separator) {
    std::string s = fmt::format("{:04}-{:02}-{:02}{}{:02}:{:02}:{:02}", t.year, t.month, t.day, separator, t.hour,
                                t.minute, t.second);
    if (t.microsecond != 0) s += fmt::format(".{:06}", t.microsecond);
    if (t.utc_offset_seconds) {
        const int off = *t.utc_offset_seconds;
        const int a = std::abs(off);
        // An offset of -19800 seconds gives -05:30; seconds are appended only when present, so
        // 3661 gives +01:01:01.
        s += fmt::format("{}{:02}:{:02}", off < 0 ? '-' : '+', a / 3600, (a % 3600) / 60);
        if (a % 60) s += fmt::format(":{:02}", a % 60);
    }
    return s;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // Rounds toward negative infinity: -1 divided by 1000000 gives -1 here rather than 0.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::string DateTime::str() const { return render(*this, ' '); }
std::string DateTime::iso() const { return render(*this, 'T'); }

std::int64_t DateTime::to_unix_microseconds() const {
    const std::int64_t days = days_from_civil(year, month, day);
    std::int64_t secs =
        days * 86400 + static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * 60 + second;
    // Subtracting the offset turns local time into UTC: 12:00 at +02:00 is 10:00 UTC.
    if (utc_offset_seconds) secs -= *utc_offset_seconds;
    return secs * 1000000 + microsecond;
}

DateTime DateTime::from_unix_microseconds(std::int64_t us, int offset) {
    const std::int64_t local_us = us + static_cast<std::int64_t>(offset) * 1000000;
    // For us = -1 at offset 0: secs -1, microsecond 999999, days -1, rem 86399, giving 1969-12-31
    // 23:59:59.999999.
    const std::int64_t secs = floor_div(local_us, 1000000);
    DateTime t;
    t.microsecond = static_cast<int>(local_us - secs * 1000000);
    const std::int64_t days = floor_div(secs, 86400);
    const std::int64_t rem = secs - days * 86400;
    civil_from_days(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem % 3600 / 60);
    t.second = static_cast<int>(rem % 60);
    t.utc_offset_seconds = offset;
    return t;
}

}  // namespace platform

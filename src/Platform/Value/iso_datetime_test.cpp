/*
 * Checks parse_iso_datetime against a table of accepted forms and a list of texts that must give
 * nothing. The accepted forms cover extended and basic dates, several separators, fractions, "Z"
 * and numeric offsets, and a leap day.
 */
#include "Platform/Value/iso_datetime.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Builds an expected DateTime field by field; a nullopt offset stands for a naive time.
DateTime dt(int y, int mo, int d, int h, int mi, int s, int us, std::optional<int> offset) {
    DateTime t;
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s, t.microsecond = us;
    t.utc_offset_seconds = offset;
    return t;
}

TEST(ParseIsoDatetime, Forms) {
    struct Case {
        const char* text;
        DateTime expected;
    };
    for (const Case& c : {
             // The fraction rows show both scaling and truncation: ".5" becomes 500000 and
             // ".1234567" becomes 123456.
             Case{"2024-11-05 13:45:12.123456+01:00", dt(2024, 11, 5, 13, 45, 12, 123456, 3600)},
             Case{"2024-11-05T13:45:12+02:00", dt(2024, 11, 5, 13, 45, 12, 0, 7200)},
             Case{"20241105T134512Z", dt(2024, 11, 5, 13, 45, 12, 0, 0)},
             Case{"2024-11-05 13:45", dt(2024, 11, 5, 13, 45, 0, 0, std::nullopt)},
             Case{"2024-11-05_13:45:12.5-0530", dt(2024, 11, 5, 13, 45, 12, 500000, -(5 * 3600 + 30 * 60))},
             Case{"2024-11-05 13:45:12.1234567-03", dt(2024, 11, 5, 13, 45, 12, 123456, -3 * 3600)},
             Case{"2024-02-29", dt(2024, 2, 29, 0, 0, 0, 0, std::nullopt)},
         }) {
        EXPECT_EQ(parse_iso_datetime(c.text), c.expected) << c.text;
    }
    // Each bad text breaks one rule: it is empty, has month 13, has 29 February in a non-leap
    // year, has hour 24, has a sign without offset digits, uses slashes in the date, or has
    // trailing text.
    for (const char* bad : {"", "2024-13-01 00:00", "2023-02-29", "2024-11-05 24:00", "2024-11-05 13:45+", "2024/11/05",
                            "2024-11-05 13:45:12 extra"})
        EXPECT_EQ(parse_iso_datetime(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace platform

#include "Platform/Os/local_time.hpp"

#include <gtest/gtest.h>

namespace platform::os {
namespace {

// Whatever the machine's zone: a local time read from an instant names that instant again,
// and the offset is the distance between the local and the UTC calendar.
TEST(LocalTime, BrokenDownLocalTimeConvertsBackToItsInstant) {
    for (const std::int64_t t : {std::int64_t{86400}, std::int64_t{1718000000}, std::int64_t{2000000000}}) {
        SCOPED_TRACE(t);
        const std::tm local = broken_down_time(static_cast<std::time_t>(t), false);
        EXPECT_EQ(local_time_to_epoch(local), t);
        const int offset = local_utc_offset_at(t);
        EXPECT_LE(std::abs(offset), 26 * 3600);
        const std::tm utc = broken_down_time(static_cast<std::time_t>(t + offset), true);
        EXPECT_EQ(utc.tm_hour, local.tm_hour);
        EXPECT_EQ(utc.tm_min, local.tm_min);
        EXPECT_EQ(utc.tm_mday, local.tm_mday);
    }
}

TEST(LocalTime, UtcBrokenDownTimeAndCarriedFields) {
    const std::tm utc = broken_down_time(951782400, true);  // 2000-02-29 00:00:00 UTC
    EXPECT_EQ(utc.tm_year, 100);
    EXPECT_EQ(utc.tm_mon, 1);
    EXPECT_EQ(utc.tm_mday, 29);
    EXPECT_EQ(utc.tm_wday, 2);  // a Tuesday

    // Days beyond the month carry into the next one, as a calendar does.
    std::tm noon = broken_down_time(static_cast<std::time_t>(1718000000), false);
    noon.tm_hour = 12;
    noon.tm_min = noon.tm_sec = 0;
    noon.tm_isdst = -1;
    std::tm later = noon;
    later.tm_mday += 40;
    const auto a = local_time_to_epoch(noon);
    const auto b = local_time_to_epoch(later);
    ASSERT_TRUE(a && b);
    // Forty days and at most the hour a daylight-saving change moves.
    EXPECT_LE(std::abs(*b - *a - 40 * 86400), 3600);
}

}  // namespace
}  // namespace platform::os

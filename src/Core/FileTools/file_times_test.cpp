#include "Core/FileTools/file_times.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace core::filetools {
namespace {

using ::test_support::TempDir;

platform::DateTime utc(int y, int mo, int d, int h, int mi, int s, int us) {
    return platform::DateTime{y, mo, d, h, mi, s, us, 0};
}

TEST(FileTimesTest, NanosecondsToUtcDateTime) {
    struct Case {
        const char* why;
        std::int64_t ns;
        platform::DateTime expected;
    };
    const Case cases[] = {
        {"sub-microsecond part cut off", 1500000000123456789, utc(2017, 7, 14, 2, 40, 0, 123456)},
        {"999 ns never carried up", 1500000000999999999, utc(2017, 7, 14, 2, 40, 0, 999999)},
        {"epoch", 0, utc(1970, 1, 1, 0, 0, 0, 0)},
        {"just before the epoch floors", -1, utc(1969, 12, 31, 23, 59, 59, 999999)},
        {"a second and a half before the epoch", -1500000000, utc(1969, 12, 31, 23, 59, 58, 500000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const platform::DateTime t = time_ns_to_utc_datetime(c.ns);
        EXPECT_EQ(t, c.expected) << t.str();
        EXPECT_EQ(t.utc_offset_seconds, 0);
    }
    EXPECT_EQ(time_ns_to_utc_datetime(1500000000123456789).str(), "2017-07-14 02:40:00.123456+00:00");
}

TEST(FileTimesTest, SetAndGetModificationTime) {
    TempDir dir;
    const auto file = dir.write("f", "x");

    const platform::DateTime when = utc(2021, 3, 4, 5, 6, 7, 891011);
    set_file_utc_mtime(file, when);
    EXPECT_EQ(get_file_utc_mtime(file), when);
    EXPECT_EQ(get_file_mtime_ns(file), 1614834367891011000);

    // A time given with an offset is the same instant.
    set_file_utc_mtime(file, platform::DateTime{2021, 3, 4, 7, 6, 7, 891011, 7200});
    EXPECT_EQ(get_file_utc_mtime(file), when);

    EXPECT_THROW(get_file_utc_mtime(dir.path() / "missing"), std::filesystem::filesystem_error);
}

// Times beyond the years 1677 to 2262 that 64 bits of nanoseconds hold, and beyond what a file
// system holds (ext4: 1901 to 2446; FILETIME: from 1601): each is set exactly or refused with
// its reason, never set to another time.
TEST(FileTimesTest, FarTimesAreSetExactlyOrRefused) {
    ::test_support::TempDir dir;
    const auto file = dir.write("f", "x");
    const platform::DateTime cases[] = {
        utc(2300, 1, 1, 0, 0, 0, 123456),       // past the nanosecond count, inside most file systems
        utc(1650, 6, 1, 12, 0, 0, 500000),      // before it
        utc(1900, 1, 1, 0, 0, 0, 0),            // inside it, before ext4's range
        utc(1, 1, 1, 0, 0, 0, 0),               // the first time a manifest can name
        utc(9999, 12, 31, 23, 59, 59, 999999),  // the last
    };
    for (const platform::DateTime& when : cases) {
        SCOPED_TRACE(when.str());
        set_file_utc_mtime(file, utc(2021, 3, 4, 5, 6, 7, 0));
        try {
            set_file_utc_mtime(file, when);
        } catch (const std::filesystem::filesystem_error& e) {
            EXPECT_EQ(e.code(), std::errc::value_too_large) << e.what();
            continue;
        }
        EXPECT_EQ(get_file_utc_mtime(file).str(), when.str());
        // Where nanoseconds overflow, the count is refused rather than wrapped.
        if (when.year < 1677 || when.year > 2262)
            EXPECT_THROW(get_file_mtime_ns(file), std::filesystem::filesystem_error);
        else
            EXPECT_EQ(get_file_mtime_ns(file), when.to_unix_microseconds() * 1000);
    }
}

}  // namespace
}  // namespace core::filetools

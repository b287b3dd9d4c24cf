#include "kelomanager/local_time.hpp"

#include <gtest/gtest.h>

#include <ctime>

#include "Core/FileTools/file_times.hpp"
#include "Platform/Os/local_time.hpp"
#include "support/temp_dir.hpp"

namespace kelomanager {
namespace {

// A manifest time without zone is a local time, which the system's calendar converts only in a
// range (the C run-time on Windows: 1970 to 3000). Outside what the system and the file system
// hold, the time is refused with its reason, never set to another one.
TEST(SetFileMtime, NaiveLocalTimesAreSetOrRefusedNeverShifted) {
    const ::test_support::TempDir dir;
    const auto file = dir.write("f", "x");
    const platform::DateTime cases[] = {
        {2024, 6, 1, 12, 0, 0, 250000, std::nullopt}, {1960, 6, 1, 12, 0, 0, 0, std::nullopt},
        {2300, 6, 1, 12, 0, 0, 0, std::nullopt},      {1, 1, 1, 12, 0, 0, 0, std::nullopt},
        {9999, 12, 31, 12, 0, 0, 0, std::nullopt},
    };
    for (const platform::DateTime& when : cases) {
        SCOPED_TRACE(when.str());
        try {
            set_file_mtime(file, when);
        } catch (const std::filesystem::filesystem_error& e) {
            EXPECT_EQ(e.code(), std::errc::value_too_large) << e.what();
            continue;
        }
        // The instant kept, read back as this machine's local time, is the time the manifest
        // names, to the microsecond (none of these times falls in a daylight-saving change).
        const std::int64_t kept = core::filetools::get_file_utc_mtime(file).to_unix_microseconds();
        const std::int64_t seconds = kept >= 0 ? kept / 1000000 : -((-kept + 999999) / 1000000);
        const std::tm local = platform::os::broken_down_time(static_cast<std::time_t>(seconds), false);
        EXPECT_EQ(local.tm_year + 1900, when.year);
        EXPECT_EQ(local.tm_mon + 1, when.month);
        EXPECT_EQ(local.tm_mday, when.day);
        EXPECT_EQ(local.tm_hour, when.hour);
        EXPECT_EQ(local.tm_min, when.minute);
        EXPECT_EQ(local.tm_sec, when.second);
        EXPECT_EQ(kept - seconds * 1000000, when.microsecond);
    }
}

}  // namespace
}  // namespace kelomanager

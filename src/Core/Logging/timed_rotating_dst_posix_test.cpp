// Daily and weekly rotation in local time across the clock changes of a time zone with DST.
// POSIX only: the test sets the process's time zone through TZ, which the Windows C runtime
// reads with the DST rules of the United States only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/Logging/timed_rotating_file_handler.hpp"
#include "Platform/Logging/logger.hpp"
#include "support/read_file.hpp"
#include "support/required_tool.hpp"
#include "support/temp_dir.hpp"

namespace core::logging {
namespace {

namespace fs = std::filesystem;
namespace pl = platform::logging;

/// Sets the process's time zone for the life of the guard, then restores the one before.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

std::int64_t local_noon(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

using test_support::read_file;

struct DstCase {
    const char* why;
    const char* when;
    std::optional<pl::TimeOfDay> at;
    int year, month, day;                    // the first record is logged at noon of this day
    std::vector<std::string> interval_days;  // the date of each interval that ends, in order
};

TEST(TimedRotationDst, EachEndedIntervalNamesItsOwnDayAcrossClockChanges) {
    KELO_REQUIRE(
        fs::exists("/usr/share/zoneinfo/Europe/Berlin") ? "" : "no time zone data for Europe/Berlin (package tzdata)");
    const ScopedTimeZone berlin("Europe/Berlin");
    const std::vector<DstCase> cases = {
        {"the 23-hour day of 2024-03-31 ends at midnight",
         "midnight",
         std::nullopt,
         2024,
         3,
         29,
         {"2024-03-29", "2024-03-30", "2024-03-31", "2024-04-01"}},
        {"the 25-hour day of 2024-10-27 ends at midnight",
         "midnight",
         std::nullopt,
         2024,
         10,
         26,
         {"2024-10-26", "2024-10-27", "2024-10-28"}},
        {"days that start at 23:30 across the autumn change",
         "midnight",
         pl::TimeOfDay{23, 30, 0},
         2024,
         10,
         26,
         {"2024-10-25", "2024-10-26", "2024-10-27"}},
        {"the week with the spring change ends on Monday",
         "W0",
         std::nullopt,
         2024,
         3,
         20,
         {"2024-03-18", "2024-03-25", "2024-04-01"}},
    };
    for (const DstCase& c : cases) {
        SCOPED_TRACE(c.why);
        pl::reset_logging();
        const ::test_support::TempDir dir;
        auto h = std::make_shared<TimedRotatingFileHandler>(dir.path() / "app.log", platform::Value("none"),
                                                            platform::Value(), c.at, c.when, 1, 0);
        std::int64_t now = local_noon(c.year, c.month, c.day);
        h->set_clock([&now] { return now; });
        pl::Logger& l = pl::get_logger("timed.dst");
        l.addHandler(h);
        // One record in every interval; each rollover moves the one before.
        for (const std::string& day : c.interval_days) {
            l.warning("record of the interval of %s", day);
            now = h->rollover_at();
        }
        l.warning("last");
        h->close();
        std::set<std::string> expected{"app.log"};
        for (const std::string& day : c.interval_days) expected.insert("app." + day + ".log");
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
        EXPECT_EQ(names, expected);
        for (const std::string& day : c.interval_days) {
            EXPECT_EQ(read_file(dir.path() / ("app." + day + ".log")), "record of the interval of " + day + "\n");
        }
        l.removeHandler(h);
    }
    pl::reset_logging();
}

}  // namespace
}  // namespace core::logging

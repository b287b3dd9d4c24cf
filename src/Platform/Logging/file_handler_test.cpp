#include "Platform/Logging/file_handler.hpp"
#include "Platform/Os/path_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Logging/interval_rotating_file_handler.hpp"
#include "Platform/Logging/logger.hpp"
#include "support/read_file.hpp"
#include "support/temp_dir.hpp"

namespace platform::logging {
namespace {

namespace fs = std::filesystem;

using test_support::read_file;

class FileHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { reset_logging(); }
    void TearDown() override { reset_logging(); }
    test_support::TempDir temp_;
    const fs::path dir = temp_.path();
};

TEST_F(FileHandlerTest, DelayedHandlerCreatesTheFileWithItsFirstRecordAndAppends) {
    const fs::path f = dir / "a.log";
    auto h = std::make_shared<FileHandler>(f, "a", std::nullopt, true);
    EXPECT_FALSE(fs::exists(f));
    Logger& l = get_logger("fh.delay");
    l.addHandler(h);
    l.warning("one");
    h->close();
    l.warning("two");  // opens again
    EXPECT_EQ(read_file(f), "one\ntwo\n");
    auto w = std::make_shared<FileHandler>(f, "w");
    EXPECT_EQ(read_file(f), "");
}

TEST_F(FileHandlerTest, RotatesBySizeAndKeepsBackupCountFiles) {
    const fs::path f = dir / "r.log";
    auto h = std::make_shared<RotatingFileHandler>(f, "a", 20, 2);
    Logger& l = get_logger("fh.rot");
    l.addHandler(h);
    for (int i = 0; i < 6; ++i) l.warning("record %d ....", i);  // 15 bytes each: one per file
    EXPECT_EQ(read_file(f), "record 5 ....\n");
    EXPECT_EQ(read_file(dir / "r.log.1"), "record 4 ....\n");
    EXPECT_EQ(read_file(dir / "r.log.2"), "record 3 ....\n");
    EXPECT_FALSE(fs::exists(dir / "r.log.3"));
}

// A rollover lists the directory once and moves only the backups that exist, whatever the
// count: a count of 2147483647 once meant looking up every number below it.
TEST_F(FileHandlerTest, RolloverMovesTheBackupsThatExistAndDropsThoseAtOrAboveTheCount) {
    struct Case {
        const char* why;
        int count;
        std::vector<int> existing;
        std::vector<std::pair<int, int>> after;  // backup number, and the number it had before (0: the file)
    };
    const Case cases[] = {
        {"the largest count costs no more than a small one",
         std::numeric_limits<int>::max(),
         {1, 2, 5},
         {{1, 0}, {2, 1}, {3, 2}, {6, 5}}},
        {"the backup at the count drops out", 3, {1, 2, 3}, {{1, 0}, {2, 1}, {3, 2}}},
        {"so do those above it (a count lowered since they were made)", 2, {1, 4, 7}, {{1, 0}, {2, 1}}},
        {"a gap in the numbers stays a gap", 10, {2, 3}, {{1, 0}, {3, 2}, {4, 3}}},
        {"a count of one keeps only the newest", 1, {1, 2}, {{1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const test_support::TempDir temp;
        const fs::path f = temp.path() / "r.log";
        std::ofstream(f, std::ios::binary) << "file\n";
        for (const int n : c.existing) std::ofstream(numbered_name(f, n), std::ios::binary) << "backup " << n << "\n";
        // Names of the same family that no rollover makes are left alone.
        for (const char* other : {"r.log.01", "r.log.x", "r.log.3.old"})
            std::ofstream(temp.path() / other, std::ios::binary) << other;
        {
            auto h = std::make_shared<RotatingFileHandler>(f, "a", 10, c.count);
            Logger& l = get_logger("fh.backups");
            l.addHandler(h);
            l.warning("next");  // 5 bytes after 5: a rollover first
            l.removeHandler(h);
        }
        EXPECT_EQ(read_file(f), "next\n");
        std::vector<std::string> expected{"r.log", "r.log.01", "r.log.3.old", "r.log.x"};
        for (const auto& [number, before] : c.after) {
            expected.push_back("r.log." + std::to_string(number));
            EXPECT_EQ(read_file(numbered_name(f, number)),
                      before == 0 ? "file\n" : "backup " + std::to_string(before) + "\n")
                << number;
        }
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp.path())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected);
    }
}

// A file that cannot be opened fails the handler, never the code that makes it or logs: one
// line with the system's reason, the records counted, and the count told at shutdown.
TEST_F(FileHandlerTest, AFileThatCannotBeOpenedIsReportedOnceAndItsLostRecordsCounted) {
    const fs::path f = dir / "missing-dir" / "x.log";
    const std::string named = "log file " + quote_text(platform::os::path_to_utf8(f));
    testing::internal::CaptureStderr();
    auto h = std::make_shared<RotatingFileHandler>(f, "a", 100, 3);
    h->set_name("file");
    Logger& l = get_logger("fh.unopened");
    l.addHandler(h);
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(l.warning("lost %d", i));
    shutdown();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Logging error: cannot open " + named +
                                                          ": No such file or directory\n"
                                                          "Logging error: 3 records could not be written to " +
                                                          named + " (handler 'file')\n");
    // The directory made, the same handler writes again.
    fs::create_directory(dir / "missing-dir");
    l.warning("written");
    EXPECT_EQ(read_file(f), "written\n");
    EXPECT_THROW(FileHandler(""), std::invalid_argument);
}

TEST_F(FileHandlerTest, TimedRotationNamesFilesByTheEndedIntervalAndKeepsTheNewest) {
    const fs::path f = dir / "t.log";
    // An existing file was last written half a second past 2023-11-14 22:13:10 UTC: its interval
    // ends ten seconds after that whole second.
    std::ofstream(f).close();
    using namespace std::chrono;
    fs::last_write_time(f, file_clock::from_sys(sys_seconds{seconds{1'699'999'990}} + milliseconds{500}));
    auto h = std::make_shared<IntervalRotatingFileHandler>(f, "S", 10, 2, std::nullopt, false, true);
    std::int64_t now = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
    h->set_clock([&now] { return now; });
    EXPECT_EQ(h->rollover_at(), 1'700'000'000) << "from the file's time, not the clock's";
    Logger& l = get_logger("fh.timed");
    l.addHandler(h);
    std::vector<fs::path> expected;
    for (int i = 0; i < 4; ++i) {
        now = h->rollover_at();
        expected.push_back(dir / ("t.log." + h->time_suffix(now - 10)));
        l.warning("at %d", i);
    }
    // The first rotation moves the empty start file; each later one moves one record.
    EXPECT_FALSE(fs::exists(expected[0]));
    EXPECT_FALSE(fs::exists(expected[1]));
    EXPECT_EQ(read_file(expected[2]), "at 1\n");
    EXPECT_EQ(read_file(expected[3]), "at 2\n");
    EXPECT_EQ(read_file(f), "at 3\n");
    EXPECT_TRUE(h->matches_suffix("2023-11-14_22-13-20"));
    EXPECT_FALSE(h->matches_suffix("2023-11-14_22-13"));
}

TEST_F(FileHandlerTest, MidnightAndWeeklyRolloversFallOnTheConfiguredTime) {
    const fs::path f = dir / "m.log";
    // 2023-11-14 is a Tuesday; 22:13:20 UTC.
    const std::int64_t t = 1'700'000'000;
    const std::int64_t midnight = 1'700'006'400;  // 2023-11-15 00:00 UTC
    EXPECT_EQ(IntervalRotatingFileHandler(f, "midnight", 1, 0, std::nullopt, true, true).compute_rollover(t), midnight);
    EXPECT_EQ(IntervalRotatingFileHandler(f, "midnight", 1, 0, std::nullopt, true, true, TimeOfDay{23, 0, 0})
                  .compute_rollover(t),
              t + 2800);
    EXPECT_EQ(IntervalRotatingFileHandler(f, "W0", 1, 0, std::nullopt, true, true).compute_rollover(t),
              midnight + 5 * 86400);  // next Monday
    EXPECT_EQ(IntervalRotatingFileHandler(f, "W2", 1, 0, std::nullopt, true, true).compute_rollover(t), midnight);
    EXPECT_THROW(IntervalRotatingFileHandler(f, "W7"), std::invalid_argument);
    EXPECT_THROW(IntervalRotatingFileHandler(f, "fortnight"), std::invalid_argument);
}

}  // namespace
}  // namespace platform::logging

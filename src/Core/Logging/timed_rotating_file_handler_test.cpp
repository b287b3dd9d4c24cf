/*
 * Tests the naming, compression, line processing and pruning of TimedRotatingFileHandler with a
 * clock the test moves, and the parsing and unknown values of the rotation components. Each
 * fixture test resets logging before and after, in its own temporary directory.
 */
#include "Core/Logging/timed_rotating_file_handler.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "Core/Logging/bz2_log_stream.hpp"
#include "Platform/Logging/logger.hpp"
#include "support/temp_dir.hpp"

namespace core::logging {
namespace {

namespace fs = std::filesystem;
namespace pl = platform::logging;

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

class TimedTest : public ::testing::Test {
protected:
    void SetUp() override { pl::reset_logging(); }
    void TearDown() override { pl::reset_logging(); }
    test_support::TempDir temp_;
    // Initialized after temp_ because members are initialized in declaration order; reversing them
    // would read a TempDir not yet constructed.
    const fs::path dir = temp_.path();
};

TEST_F(TimedTest, RotatedFilesGetTheTimeBeforeTheExtensionAndAreCompressed) {
    // Rotation every 10 seconds in UTC, two backups kept, default bzip2 compression.
    auto h = std::make_shared<TimedRotatingFileHandler>(dir / "Name.log", platform::Value(), platform::Value(),
                                                        std::nullopt, "S", 10, 2, std::nullopt, false, true);
    std::int64_t now = 1'700'000'000;
    h->set_clock([&now] { return now; });
    pl::Logger& l = pl::getLogger("timed.core");
    l.addHandler(h);
    std::vector<std::string> suffixes;
    for (int i = 0; i < 5; ++i) {
        // The record logged after the clock reaches rollover_at starts a new interval; the ended
        // file is named by the time 10 seconds earlier, so suffixes[i] names the file holding
        // record i-1.
        now = h->rollover_at();
        suffixes.push_back(h->time_suffix(now - 10));
        l.warning("record %d", i);
    }
    h->close();
    // Four rollovers; the first moved an empty file. backupCount 2 keeps the newest two.
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"Name.log", "Name." + suffixes[3] + ".log.bz2",
                                                    "Name." + suffixes[4] + ".log.bz2"}));
    // The newest backup holds record 3, the one written before the last move.
    EXPECT_EQ(bz2_decompress_file(dir / ("Name." + suffixes[4] + ".log.bz2")), "record 3\n");
}

TEST_F(TimedTest, PlainCompressionWithALineProcessor) {
    // Minutely rotation in UTC without compression and with ANSI stripping; the base name splits
    // as "x" and "txt.log".
    auto h = std::make_shared<TimedRotatingFileHandler>(dir / "x.txt.log", platform::Value("none"),
                                                        platform::Value("strip_ansi"), std::nullopt, "M", 1, 0,
                                                        std::nullopt, false, true);
    std::int64_t now = 1'700'000'000;
    h->set_clock([&now] { return now; });
    pl::Logger& l = pl::getLogger("timed.plain");
    l.addHandler(h);
    l.warning("\x1b[31mred\x1b[0m");
    now = h->rollover_at();
    const std::string suffix = h->time_suffix(now - 60);
    l.warning("next");
    h->close();
    // The plain compressor adds no extension, so the rotated file is "x.<suffix>.txt.log".
    std::ifstream in(dir / ("x." + suffix + ".txt.log"));
    std::string line;
    std::getline(in, line);
    // The colour sequences are gone from the stored line.
    EXPECT_EQ(line, "red");
}

TEST(RotationComponents, ParseTimeAndUnknownValues) {
    const auto t = parse_time("11:23");
    EXPECT_EQ(t.hour, 11);
    EXPECT_EQ(t.minute, 23);
    EXPECT_EQ(parse_time("01:02:03").second, 3);
    // Hour 25, missing minutes, minute 60, letters and trailing text are each rejected.
    for (const char* bad : {"25:00", "11", "11:60", "a:b", "11:23x"})
        EXPECT_THROW(parse_time(bad), std::invalid_argument) << bad;
    EXPECT_EQ(compressor_creator(platform::Value())()->ext(), ".bz2");
    EXPECT_EQ(compressor_creator(platform::Value("none"))()->ext(), "");
    // The unknown compression throws when the creator is made, before any compressor exists.
    EXPECT_THROW(compressor_creator(platform::Value("zip")), std::invalid_argument);
    EXPECT_THROW(logging_config_object(platform::Value("upper")), std::invalid_argument);
}

}  // namespace
}  // namespace core::logging

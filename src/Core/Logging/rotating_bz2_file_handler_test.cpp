/*
 * Tests for RotatingBz2FileHandler, driven through the platform Logger. Each test builds a handler
 * in a fresh temp directory, attaches it to a logger named after the test, logs, closes the
 * handler, and then reads back the plain file, F.bz2 and the numbered history, either with bzcat
 * or with the in-process decompressor. The fixture resets logging before and after every test, so
 * handlers from one test never receive another test's records.
 */
#include "Core/Logging/rotating_bz2_file_handler.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <thread>

#include "Core/Logging/bz2_log_stream.hpp"
#include "Core/Logging/run_bzcat.hpp"
#include "Platform/Logging/logger.hpp"
#include "support/read_file.hpp"
#include "support/required_tool.hpp"
#include "support/temp_dir.hpp"

namespace core::logging {
namespace {

namespace fs = std::filesystem;
namespace pl = platform::logging;

using test_support::read_file;

/// The text bzcat prints for a file; fails the test when bzcat reports an error.
std::string bzcat(const fs::path& p) {
    // A nonzero status fails the expectation, but the text is still returned, so the caller's own
    // comparison also reports what came out.
    const auto [status, text] = test_support::run_bzcat(p);
    EXPECT_EQ(status, 0) << "bzcat " << p << ": " << text;
    return text;
}

class Bz2HandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loggers are looked up by name and can outlive a test, so logging is reset on both sides
        // of each test.
        pl::reset_logging();
        file = dir / "app.log";
    }
    void TearDown() override { pl::reset_logging(); }
    // Appends to the whole file name, for example app.log plus ".bz2.1.bz2" gives
    // app.log.bz2.1.bz2, rather than replacing the ".log" extension.
    fs::path with(const char* suffix) const {
        fs::path p = file;
        p += suffix;
        return p;
    }
    pl::Logger& logger(const std::shared_ptr<pl::Handler>& h) {
        // A logger per test name keeps tests from sharing handlers; level DEBUG lets info and
        // warning records through.
        pl::Logger& l =
            pl::get_logger("bz2." + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        l.addHandler(h);
        l.setLevel(pl::DEBUG);
        return l;
    }
    // temp_ must be declared before dir, because dir is initialised from temp_.path() and members
    // are built in declaration order.
    test_support::TempDir temp_;
    const fs::path dir = temp_.path();
    fs::path file;
};

TEST_F(Bz2HandlerTest, RotatesByThePlainFileAndKeepsBackupCountCompressedFiles) {
    KELO_REQUIRE_TOOL("bzcat");
    auto h = std::make_shared<RotatingBz2FileHandler>(file, "a", 1000, 2);
    auto& l = logger(h);
    // 100 bytes a line: nine lines fit below 1000 bytes, the tenth rolls over.
    const std::string pad(94, 'x');
    // Files hold records 0-8, 9-17, 18-26 and 27-34. After the third rollover 0-8 would become
    // .bz2.3.bz2, which backupCount 2 drops.
    for (int n = 0; n < 35; ++n) l.info("%04d %s", n, pad);  // 3 rollovers, 8 lines in the open file
    h->close();
    std::string expected_plain;
    for (int i = 27; i < 35; ++i) expected_plain += (i < 10 ? "000" : "00") + std::to_string(i) + " " + pad + "\n";
    EXPECT_EQ(read_file(file), expected_plain);
    EXPECT_EQ(bzcat(with(".bz2")), expected_plain);
    const std::string first = bzcat(with(".bz2.1.bz2"));
    EXPECT_EQ(first.substr(0, 5), "0018 ");
    EXPECT_EQ(first.size(), 900U);
    // Every kept file, the open one too once closed, is merged into one stream of its text.
    for (const char* kept : {".bz2", ".bz2.1.bz2", ".bz2.2.bz2"})
        EXPECT_EQ(fs::file_size(with(kept)), bz2_compress(bzcat(with(kept))).size()) << kept;
    EXPECT_EQ(bzcat(with(".bz2.2.bz2")).substr(0, 5), "0009 ");
    EXPECT_FALSE(fs::exists(with(".bz2.3.bz2")));  // the oldest history is gone
    std::set<std::string> names;
    // The exact set of names also shows that no temporary or journal file was left behind.
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"app.log", "app.log.bz2", "app.log.bz2.1.bz2", "app.log.bz2.2.bz2"}));
}

// The compressed history shifts by one listing of the directory: the largest count costs no
// more than a small one, and backups at or above the count drop out.
TEST_F(Bz2HandlerTest, RolloverMovesTheBackupsThatExistWhateverTheCount) {
    struct Case {
        const char* why;
        int count;
        std::set<std::string> after;
    };
    // The fake backups are .1, .3 and .40, and each moves up by one. With count 3, the .3 and .40
    // backups drop out, leaving .2 (the old .1) and the new .1.
    const Case cases[] = {
        {"the largest count",
         std::numeric_limits<int>::max(),
         {"app.log", "app.log.bz2", "app.log.bz2.1.bz2", "app.log.bz2.2.bz2", "app.log.bz2.4.bz2",
          "app.log.bz2.41.bz2"}},
        {"a count of 3", 3, {"app.log", "app.log.bz2", "app.log.bz2.1.bz2", "app.log.bz2.2.bz2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const test_support::TempDir temp;
        file = temp.path() / "app.log";
        // These backups are plain text, not bzip2. They are only renamed, never decompressed,
        // which is why read_file checks their content unchanged.
        for (const int n : {1, 3, 40})
            std::ofstream(with((".bz2." + std::to_string(n) + ".bz2").c_str())) << "backup " << n;
        auto h = std::make_shared<RotatingBz2FileHandler>(file, "a", 150, c.count);
        auto& l = logger(h);
        l.info("%s", std::string(99, 'a'));
        l.info("%s", std::string(99, 'b'));  // 100 bytes after 100: a rollover first
        // Every case uses the same logger name, so the handler is detached before the next case
        // attaches its own.
        l.removeHandler(h);
        h->close();
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp.path())) names.insert(entry.path().filename().string());
        EXPECT_EQ(names, c.after);
        EXPECT_EQ(read_file(with(".bz2.2.bz2")), "backup 1");
        if (c.count > 4) {
            EXPECT_EQ(read_file(with(".bz2.4.bz2")), "backup 3");
        }
        EXPECT_EQ(read_file(file), std::string(99, 'b') + "\n");
    }
}

// The second handler uses the defaults (append, no rotation), so F.bz2 gains a stream after the
// first run's stream and bzcat prints both runs in order.
TEST_F(Bz2HandlerTest, DelayCreatesNoFileUntilTheFirstRecordAndAppendingAddsAStream) {
    KELO_REQUIRE_TOOL("bzcat");
    {
        auto h = std::make_shared<RotatingBz2FileHandler>(file, "a", 0, 0, std::nullopt, true);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(fs::exists(with(".bz2")));
        logger(h).warning("first run");
        h->close();
        // Detached so that the second handler is the only one on this logger.
        logger(h).removeHandler(h);
    }
    auto h = std::make_shared<RotatingBz2FileHandler>(file);
    logger(h).warning("second run");
    h->close();
    EXPECT_EQ(bzcat(with(".bz2")), "first run\nsecond run\n");
    EXPECT_EQ(read_file(file), "first run\nsecond run\n");
}

// Does not need bzcat: both files are checked with the in-process decompressor for the exception's
// message.
TEST_F(Bz2HandlerTest, ErrorTraceReachesBothFilesEvenWhenRotating) {
    auto h = std::make_shared<RotatingBz2FileHandler>(file, "a", 100000, 1);
    try {
        throw std::runtime_error("disk on fire");
    } catch (...) {
        logger(h).exception("failed");
    }
    h->close();
    EXPECT_NE(read_file(file).find("disk on fire"), std::string::npos);
    EXPECT_NE(bz2_decompress_file(with(".bz2")).find("disk on fire"), std::string::npos);
}

// The torn stream is cut at 3 bytes, at 12 bytes and one byte short of complete. Each time,
// opening the handler must cut F.bz2 back to the end of "kept 2" before appending.
TEST_F(Bz2HandlerTest, UnfinishedTrailingStreamIsCutBeforeAppending) {
    KELO_REQUIRE_TOOL("bzcat");
    const std::string good = bz2_compress("kept 1\n") + bz2_compress("kept 2\n");
    const std::string torn = bz2_compress("torn record\n");
    for (std::size_t cut : {std::size_t{3}, std::size_t{12}, torn.size() - 1}) {
        {
            // The compressed file is truncated and rewritten each iteration, so every cut starts
            // from the same two good streams.
            std::ofstream out(with(".bz2"), std::ios::binary | std::ios::trunc);
            out << good << torn.substr(0, cut);
        }
        auto h = std::make_shared<RotatingBz2FileHandler>(file, "a", 0, 0);
        logger(h).warning("next run");
        h->close();
        // Detached so that the next iteration's handler is the only one writing.
        pl::get_logger("bz2." + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))
            .removeHandler(h);
        EXPECT_EQ(bzcat(with(".bz2")), "kept 1\nkept 2\nnext run\n") << "cut at " << cut;
    }
    // A file without any stream is not ours: it is left as it is.
    {
        std::ofstream out(dir / "junk.bz2", std::ios::binary);
        out << "not compressed at all";
    }
    // A cut of 0 means the file was left unchanged.
    EXPECT_EQ(cut_unfinished_bz2_stream(dir / "junk.bz2").cut, 0U);
}

TEST_F(Bz2HandlerTest, FourThreadsUnderRotationLoseNoRecordAndTearNoLine) {
    // Each line, "thread 0 record 000000 end" plus its break, is 27 bytes. 100000 lines make about
    // 2.7 MB, roughly 41 files of 64 KiB, comfortably above the check for more than 10.
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 25'000;
    // Small files, but enough of them to keep every record.
    auto h = std::make_shared<RotatingBz2FileHandler>(file, "a", 64 * 1024, 1000);
    auto& l = logger(h);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&l, t] {
            for (int i = 0; i < PER_THREAD; ++i) l.info("thread %d record %06d end", t, i);
        });
    }
    for (auto& th : threads) th.join();
    h->close();
    std::vector<fs::path> files{with(".bz2")};
    // Collects the history until the first missing number; 1000 backups keep every rotated file.
    for (int i = 1; fs::exists(with((".bz2." + std::to_string(i) + ".bz2").c_str())); ++i) {
        files.push_back(with((".bz2." + std::to_string(i) + ".bz2").c_str()));
    }
    EXPECT_GT(files.size(), 10U);
    std::map<int, std::vector<int>> seen;
    std::size_t lines = 0;
    // Oldest file first, so each thread's records must come in order.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        const std::string text = bz2_decompress_file(*it);
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            ASSERT_NE(end, std::string::npos);
            int t = -1;
            int i = -1;
            // %3s reads at most three characters, so a line whose tail was torn or merged with
            // another line cannot match "end".
            char tail[8] = {};
            const std::string line = text.substr(start, end - start);
            ASSERT_EQ(std::sscanf(line.c_str(), "thread %d record %d %3s", &t, &i, tail), 3) << line;
            ASSERT_STREQ(tail, "end") << line;
            seen[t].push_back(i);
            ++lines;
            start = end + 1;
        }
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(THREADS * PER_THREAD));
    for (int t = 0; t < THREADS; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(PER_THREAD));
        // Each thread's numbers must be exactly 0 to PER_THREAD-1 in order, across all files:
        // nothing lost, duplicated or reordered.
        for (int i = 0; i < PER_THREAD; ++i) ASSERT_EQ(seen[t][static_cast<std::size_t>(i)], i);
    }
}

}  // namespace
}  // namespace core::logging

// What only a POSIX system lets a test make: a FIFO where the log file belongs, a write that
// fails on a regular file.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "Platform/Logging/file_handler.hpp"
#include "Platform/Logging/interval_rotating_file_handler.hpp"
#include "Platform/Logging/logger.hpp"
#include "support/read_file.hpp"
#include "support/temp_dir.hpp"

namespace platform::logging {
namespace {

namespace fs = std::filesystem;

using test_support::read_file;

class FileHandlerPosixTest : public ::testing::Test {
protected:
    void SetUp() override { reset_logging(); }
    void TearDown() override { reset_logging(); }
    test_support::TempDir temp_;
    const fs::path dir = temp_.path();
};

// A FIFO as the log file once blocked the program for good (or, with a reader, swallowed its
// records): it is refused, without waiting, as a failure of the handler, also for rotation.
TEST_F(FileHandlerPosixTest, AFifoAsTheLogFileIsRefusedWithoutWaiting) {
    const fs::path fifo = dir / "pipe.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* why;
        std::function<std::shared_ptr<Handler>(bool delay)> make;
    };
    const Case cases[] = {
        {"file", [&](bool delay) { return std::make_shared<FileHandler>(fifo, "a", std::nullopt, delay); }},
        {"truncated file", [&](bool delay) { return std::make_shared<FileHandler>(fifo, "w", std::nullopt, delay); }},
        {"size rotation",
         [&](bool delay) { return std::make_shared<RotatingFileHandler>(fifo, "a", 10, 2, std::nullopt, delay); }},
        {"time rotation",
         [&](bool delay) {
             auto h = std::make_shared<IntervalRotatingFileHandler>(fifo, "S", 1, 2, std::nullopt, delay, true);
             h->set_clock([] { return std::int64_t{4'000'000'000}; });  // always past the rollover time
             return h;
         }},
    };
    // A reader at the other end first: a plain open would then succeed and write into the FIFO.
    for (const bool reader_waits : {true, false}) {
        const int reader = reader_waits ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        for (const auto& c : cases) {
            for (const bool delay : {false, true}) {
                SCOPED_TRACE(std::string(c.why) + (delay ? ", delayed" : "") + (reader_waits ? ", with a reader" : ""));
                testing::internal::CaptureStderr();
                auto h = c.make(delay);
                Logger& l = get_logger("fh.fifo");
                l.addHandler(h);
                l.warning("one");
                l.warning("two");
                l.removeHandler(h);
                EXPECT_EQ(
                    testing::internal::GetCapturedStderr(),
                    "Logging error: cannot open log file '" + fifo.string() + "': not a regular file but a FIFO\n");
            }
        }
        if (reader >= 0) {
            char buffer[16];
            EXPECT_EQ(::read(reader, buffer, sizeof buffer), 0) << "nothing was written into the FIFO";
            ::close(reader);
        }
    }
    EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO was neither rotated nor replaced";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A write that fails part way (here: beyond the process's file size limit) leaves only whole
// records in the file and is reported once.
TEST_F(FileHandlerPosixTest, AFailedWriteIsCutOffAndReportedOnce) {
    const fs::path f = dir / "limited.log";
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 10;
    // The report is taken from std::cerr itself: a captured standard error would be a file
    // under the same limit.
    std::ostringstream report;
    auto* const cerr_buffer = std::cerr.rdbuf(report.rdbuf());
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    {
        auto h = std::make_shared<FileHandler>(f);
        h->set_name("file");
        Logger& l = get_logger("fh.limited");
        l.addHandler(h);
        l.warning("12345");     // 6 bytes
        l.warning("torn off");  // would end beyond 10
        l.warning("also lost");
        l.removeHandler(h);
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    std::cerr.rdbuf(cerr_buffer);
    EXPECT_EQ(read_file(f), "12345\n");
    EXPECT_EQ(report.str(),
              "Logging error: cannot write to log file '" + f.string() + "': File too large (handler 'file')\n");
}

}  // namespace
}  // namespace platform::logging

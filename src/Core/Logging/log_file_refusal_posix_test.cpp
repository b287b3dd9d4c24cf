// The system's handlers when their log file cannot be: a FIFO where a file belongs, a log
// directory that cannot be made. Each is one line naming the file and the reason, never a
// wait, and the records that could not be written are counted at shutdown.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Core/FileTools/with_suffix.hpp"
#include "Core/Logging/rotating_bz2_file_handler.hpp"
#include "Core/Logging/timed_rotating_file_handler.hpp"
#include "Platform/Logging/logger.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace core::logging {
namespace {

namespace fs = std::filesystem;
namespace pl = platform::logging;

using filetools::with_suffix;

class LogFileRefusalTest : public ::testing::Test {
protected:
    void SetUp() override { pl::reset_logging(); }
    void TearDown() override { pl::reset_logging(); }

    // What standard error shows when the handler is made, logs twice and logging shuts down.
    static std::string reports(const std::function<std::shared_ptr<pl::Handler>()>& make) {
        testing::internal::CaptureStderr();
        const auto h = make();
        h->set_name("file");
        pl::Logger& l = pl::get_logger("refusal");
        l.addHandler(h);
        l.warning("one");
        l.warning("two");
        pl::shutdown();
        l.removeHandler(h);
        return testing::internal::GetCapturedStderr();
    }

    ::test_support::TempDir dir;
    fs::path file = dir.path() / "app.log";
};

// The plain file, the compressed file and the time-rotated file alike; with a reader waiting
// at the FIFO's other end, so that before they were refused they were written into, not waited on.
TEST_F(LogFileRefusalTest, AFifoInPlaceOfAnyLogFileIsRefusedWithoutWaiting) {
    struct Case {
        const char* why;
        fs::path fifo;
        std::function<std::shared_ptr<pl::Handler>(bool delay)> make;
    };
    const Case cases[] = {
        {"the bzip2 handler's plain file", file,
         [&](bool delay) { return std::make_shared<RotatingBz2FileHandler>(file, "a", 100, 2, std::nullopt, delay); }},
        {"its compressed file", with_suffix(file, ".bz2"),
         [&](bool delay) { return std::make_shared<RotatingBz2FileHandler>(file, "a", 100, 2, std::nullopt, delay); }},
        {"the timed handler's file", file,
         [&](bool delay) {
             auto h = std::make_shared<TimedRotatingFileHandler>(file, platform::Value(), platform::Value(),
                                                                 std::nullopt, "S", 1, 2, std::nullopt, delay, true);
             h->set_clock([] { return std::int64_t{4'000'000'000}; });  // past every rollover time
             return h;
         }},
    };
    for (const auto& c : cases) {
        for (const bool delay : {false, true}) {
            SCOPED_TRACE(std::string(c.why) + (delay ? ", delayed" : ""));
            ASSERT_EQ(::mkfifo(c.fifo.c_str(), 0600), 0);
            const int reader = ::open(c.fifo.c_str(), O_RDONLY | O_NONBLOCK);
            EXPECT_EQ(reports([&] { return c.make(delay); }),
                      "Logging error: cannot open log file '" + c.fifo.string() + "': not a regular file but a FIFO" +
                          (delay ? " (handler 'file')" : "") +
                          "\nLogging error: 2 records could not be written to log file '" + file.string() +
                          "' (handler 'file')\n");
            char buffer[16];
            EXPECT_EQ(::read(reader, buffer, sizeof buffer), 0) << "nothing was written into the FIFO";
            ::close(reader);
            EXPECT_TRUE(fs::is_fifo(c.fifo)) << "neither rotated nor replaced";
            fs::remove_all(dir.path());
            fs::create_directory(dir.path());
        }
    }
}

// A log directory that cannot be made is the reason told, not the missing file that follows.
TEST_F(LogFileRefusalTest, ALogDirectoryThatCannotBeMadeIsTheReasonTold) {
    KELO_RUN_UNPRIVILEGED();
    const fs::path readonly = dir.path() / "install";
    fs::create_directory(readonly);
    fs::permissions(readonly, fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path log = readonly / "logs" / "kelomanager.log";
    const std::string err = reports([&] { return std::make_shared<RotatingBz2FileHandler>(log, "a", 100, 2); });
    fs::permissions(readonly, fs::perms::owner_all);
    EXPECT_EQ(err, "Logging error: cannot create directory '" + (readonly / "logs").string() + "' for log file '" +
                       log.string() +
                       "': Permission denied\n"
                       "Logging error: 2 records could not be written to log file '" +
                       log.string() + "' (handler 'file')\n");
}

}  // namespace
}  // namespace core::logging

// A process killed while it logs must leave compressed logs that bzip2 tools read in full,
// and the next run must be able to append to them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "Core/Logging/bz2_log_stream.hpp"
#include "Core/Logging/rotating_bz2_file_handler.hpp"
#include "Core/Logging/run_bzcat.hpp"
#include "Platform/Logging/logger.hpp"
#include "support/required_tool.hpp"
#include "support/temp_dir.hpp"

namespace core::logging {
namespace {

namespace fs = std::filesystem;
namespace pl = platform::logging;

constexpr const char* CHILD_ENV = "KELO_LOGGING_CRASH_CHILD_DIR";

std::shared_ptr<RotatingBz2FileHandler> make_handler(const fs::path& dir) {
    return std::make_shared<RotatingBz2FileHandler>(dir / "app.log", "a", 4096, 1000);
}

// Runs only inside the child process that the crash test starts; logs until it is killed.
TEST(CrashChild, LogsUntilKilled) {
    const char* dir = std::getenv(CHILD_ENV);
    if (dir == nullptr) GTEST_SKIP() << "runs only as the crash test's child";
    auto h = make_handler(dir);
    pl::Logger& l = pl::get_logger("crash.child");
    l.addHandler(h);
    for (long i = 0;; ++i) {
        l.warning("record %08d of the run that gets killed", i);
        if (i == 500) std::ofstream(fs::path(dir) / "started") << "yes";
    }
}

TEST(CrashTest, KilledWriterLeavesEveryKeptFileReadable) {
    KELO_REQUIRE_TOOL("sh");
    KELO_REQUIRE_TOOL("bzcat");
    const fs::path self = "/proc/self/exe";
    if (!fs::exists(self)) GTEST_SKIP() << "needs /proc/self/exe (Linux) to start itself as the child";
    const test_support::TempDir temp;
    const fs::path dir = temp.path();
    const std::string exe = fs::read_symlink(self).string();
    const std::string script = std::string(CHILD_ENV) + "='" + dir.string() + "' '" + exe +
                               "' --gtest_filter=CrashChild.LogsUntilKilled >/dev/null 2>&1 & pid=$!; "
                               "n=0; while [ ! -e '" +
                               (dir / "started").string() +
                               "' ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done; "
                               "sleep 0.3; kill -9 $pid; wait $pid; exit 0";
    ASSERT_EQ(std::system(script.c_str()), 0);
    ASSERT_TRUE(fs::exists(dir / "started")) << "the child never got going";

    // The next run appends to the same files.
    pl::reset_logging();
    {
        auto h = make_handler(dir);
        pl::Logger& l = pl::get_logger("crash.next");
        l.addHandler(h);
        l.warning("the next run goes on");
        h->close();
        l.removeHandler(h);
    }

    // Newest first. A kill in the middle of shifting the history leaves a gap in the numbers,
    // so the files are found by listing the directory, not by counting up.
    std::map<long, fs::path> history;
    for (const auto& e : fs::directory_iterator(dir)) {
        long n = 0;
        char tail[8] = {};
        if (std::sscanf(e.path().filename().string().c_str(), "app.log.bz2.%ld.%4s", &n, tail) == 2 &&
            std::string(tail) == "bz2") {
            history[n] = e.path();
        }
    }
    std::vector<fs::path> kept{dir / "app.log.bz2"};
    for (const auto& [n, p] : history) kept.push_back(p);
    ASSERT_GT(kept.size(), 1U) << "the child should have rotated a few times";
    long expected = 0;
    std::string last_text;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        const auto [status, text] = test_support::run_bzcat(*it);
        ASSERT_EQ(status, 0) << *it << ": " << text;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            ASSERT_NE(end, std::string::npos) << "torn last line in " << *it;
            const std::string line = text.substr(start, end - start);
            long n = -1;
            if (std::sscanf(line.c_str(), "record %ld of the run", &n) == 1) {
                ASSERT_EQ(n, expected) << "records missing before the kill";
                ++expected;
            } else {
                EXPECT_EQ(line, "the next run goes on");
                EXPECT_EQ(it, kept.rend() - 1);
            }
            start = end + 1;
        }
        last_text = text;
    }
    EXPECT_GT(expected, 500);
    EXPECT_TRUE(last_text.ends_with("the next run goes on\n"));
}

}  // namespace
}  // namespace core::logging

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "Platform/Os/open_file.hpp"
#include "support/temp_dir.hpp"

namespace platform::os {
namespace {

namespace fs = std::filesystem;

// Only a regular file opens, and nothing waits: a FIFO without a reader would block a plain
// open for writing forever, one without a writer a plain open for reading.
TEST(OpenRegularFile, RefusesAnythingButARegularFileWithoutWaiting) {
    const test_support::TempDir dir;
    const fs::path fifo = dir.path() / "pipe.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path regular = dir.path() / "plain.log";
    struct Case {
        const char* why;
        fs::path path;
        const char* mode;
        std::string error;  // empty: opens
    };
    const Case cases[] = {
        {"a new file is made", regular, "ab", ""},
        {"an existing one appended to", regular, "ab", ""},
        {"truncated", regular, "wb", ""},
        {"read", regular, "rb", ""},
        {"only made when missing", regular, "wbx", "File exists"},
        {"a FIFO without a reader", fifo, "ab", "not a regular file but a FIFO"},
        {"a FIFO truncated", fifo, "wb", "not a regular file but a FIFO"},
        {"a FIFO without a writer", fifo, "rb", "not a regular file but a FIFO"},
        {"a device", "/dev/null", "ab", "not a regular file but a character device"},
        {"a directory read", dir.path(), "rb", "not a regular file but a directory"},
        {"a directory written: the system's reason", dir.path(), "ab", "Is a directory"},
        {"a missing directory: the system's reason", dir.path() / "missing" / "x.log", "ab",
         "No such file or directory"},
    };
    for (const auto& c : cases) {
        std::error_code error;
        std::FILE* file = open_regular_file(c.path, c.mode, error);
        EXPECT_EQ(file == nullptr, !c.error.empty()) << c.why;
        EXPECT_EQ(error ? error.message() : std::string(), c.error) << c.why;
        if (file != nullptr) {
            EXPECT_EQ(::fcntl(::fileno(file), F_GETFL) & O_NONBLOCK, 0) << c.why << ": writes may wait again";
            std::fclose(file);
        }
    }
    // With a reader at the other end, the FIFO opens for writing and is refused all the same.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::error_code error;
    EXPECT_EQ(open_regular_file(fifo, "ab", error), nullptr);
    EXPECT_EQ(error, not_regular_file_error(fs::file_type::fifo));
    ::close(reader);
}

}  // namespace
}  // namespace platform::os

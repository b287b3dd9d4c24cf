#include "Core/FileTools/raw_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "support/temp_dir.hpp"

namespace core::filetools {
namespace {

using test_support::TempDir;

namespace fs = std::filesystem;

// What a check of existing files sees through one handle: a regular file's size, or the reason
// it is not one. Links are POSIX symbolic links and a FIFO, which would block a plain open.
TEST(RawFileTest, RegularFileSizeThroughOneHandle) {
    TempDir dir;
    const fs::path file = dir.write("file", "12345");
    fs::create_symlink(file, dir.path() / "link");
    fs::create_directory(dir.path() / "sub");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);

    EXPECT_EQ(RawFile(file, FinalLink::refuse).regular_file_size(), std::optional<std::uint64_t>(5));
    EXPECT_EQ(RawFile(dir.path() / "link").regular_file_size(), std::optional<std::uint64_t>(5));
    EXPECT_THROW(RawFile(dir.path() / "link", FinalLink::refuse), fs::filesystem_error);
    EXPECT_EQ(RawFile(dir.path() / "sub", FinalLink::refuse).regular_file_size(), std::nullopt);
    EXPECT_EQ(RawFile(dir.path() / "fifo", FinalLink::refuse).regular_file_size(), std::nullopt);
    EXPECT_THROW(RawFile(dir.path() / "missing", FinalLink::refuse), fs::filesystem_error);
}

}  // namespace
}  // namespace core::filetools

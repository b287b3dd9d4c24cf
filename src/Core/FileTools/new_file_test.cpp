#include "Core/FileTools/new_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Core/FileTools/file_times.hpp"
#include "Platform/Os/file_times.hpp"
#include "Platform/Text/byte_view.hpp"
#include "support/temp_dir.hpp"

#include "support/read_file.hpp"

namespace core::filetools {
namespace {

namespace fs = std::filesystem;

using test_support::read_file;

using platform::byte_view;

// Nothing that already has the name is opened, followed or replaced.
TEST(NewFileTest, IsCreatedOnlyWhereNothingIs) {
    ::test_support::TempDir dir;
    const auto file = dir.write("file", "keep");
    fs::create_directory(dir.path() / "dir");
    std::vector<fs::path> taken{file, dir.path() / "dir"};
    std::error_code no_links;
    fs::create_symlink(dir.path() / "target", dir.path() / "dangling", no_links);  // a link to nothing yet
    if (!no_links) taken.push_back(dir.path() / "dangling");
    for (const auto& path : taken) {
        SCOPED_TRACE(path.filename().string());
        try {
            NewFile f(path);
            ADD_FAILURE() << "opened";
            f.keep();
        } catch (const fs::filesystem_error& e) {
            EXPECT_EQ(e.code(), std::errc::file_exists) << e.what();
            EXPECT_EQ(e.path1(), path);
        }
    }
    EXPECT_EQ(read_file(file), "keep");
    EXPECT_TRUE(fs::is_directory(dir.path() / "dir"));
    EXPECT_FALSE(fs::exists(dir.path() / "target")) << "not created through the link";
}

TEST(NewFileTest, IsRemovedUnlessKept) {
    ::test_support::TempDir dir;
    {
        NewFile dropped(dir.path() / "dropped");
        dropped.write(byte_view("never seen"));
        dropped.close();
    }
    {
        NewFile failed(dir.path() / "failed");
        failed.write(byte_view("partial"));  // left open, as when an error unwinds the writer
    }
    {
        NewFile kept(dir.path() / "kept");
        kept.write(byte_view("first "));
        kept.write(byte_view("second"));
        kept.close();
        kept.keep();
    }
    EXPECT_FALSE(fs::exists(dir.path() / "dropped"));
    EXPECT_FALSE(fs::exists(dir.path() / "failed"));
    EXPECT_EQ(read_file(dir.path() / "kept"), "first second");
}

// Times before and after the epoch, with fractions of a second kept to the 100 ns Windows stores.
TEST(NewFileTest, SetsTheModificationTimeExactly) {
    ::test_support::TempDir dir;
    struct Case {
        std::int64_t seconds;
        std::uint32_t nanoseconds;
    };
    for (const Case& c : {Case{1500000000, 123456700}, Case{0, 0}, Case{-86400 * 365, 999999900}}) {
        SCOPED_TRACE(c.seconds);
        const fs::path path = dir.path() / ("t" + std::to_string(c.seconds));
        NewFile f(path);
        f.write(byte_view("x"));
        f.set_mtime(c.seconds, c.nanoseconds);
        f.close();
        f.keep();
        EXPECT_EQ(get_file_mtime_ns(path), c.seconds * NANOSECONDS_PER_SECOND + c.nanoseconds);
    }
}

// A time is read back after it is set: one the file system cannot keep (ext4 keeps 1901 to 2446,
// Windows 1601 to 30828) fails instead of leaving another time behind.
TEST(NewFileTest, ATimeTheFileSystemCannotKeepFails) {
    ::test_support::TempDir dir;
    for (const std::int64_t seconds : {std::int64_t{1} << 40, -(std::int64_t{1} << 40)}) {
        SCOPED_TRACE(seconds);
        const fs::path path = dir.path() / ("t" + std::to_string(seconds));
        NewFile f(path);
        try {
            f.set_mtime(seconds, 0);
        } catch (const fs::filesystem_error& e) {
            // Read back and found another (value_too_large), or refused by the call itself.
            EXPECT_EQ(e.path1(), path) << e.what();
            continue;
        }
        f.close();
        f.keep();
        EXPECT_EQ(platform::os::read_file_mtime(path).seconds, seconds) << "kept exactly where it did not fail";
    }
}

}  // namespace
}  // namespace core::filetools

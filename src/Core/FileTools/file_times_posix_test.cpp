#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Core/FileTools/file_times.hpp"
#include "support/temp_dir.hpp"

// POSIX only: symbolic links need no privilege here, and stat shows the access time.
namespace core::filetools {
namespace {

using test_support::TempDir;

TEST(FileTimesPosixTest, FollowsLinksAndKeepsTheAccessTime) {
    TempDir dir;
    const auto file = dir.write("f", "x");
    const auto link = dir.path() / "link";
    std::filesystem::create_symlink(file, link);

    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    const platform::DateTime when{2021, 3, 4, 5, 6, 7, 891011, 0};
    set_file_utc_mtime(file, when);
    EXPECT_EQ(get_file_utc_mtime(link), when);  // the link is followed

    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
    EXPECT_EQ(after.st_atim.tv_nsec, before.st_atim.tv_nsec);
}

}  // namespace
}  // namespace core::filetools

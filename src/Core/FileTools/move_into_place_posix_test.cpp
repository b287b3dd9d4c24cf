/*
 * Tests that the POSIX move_into_place renames a file over a symbolic link, keeping its permission
 * bits and modification time, and that a failed move leaves the target untouched.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Core/FileTools/move_into_place.hpp"
#include "support/temp_dir.hpp"

#include "support/read_file.hpp"

namespace core::filetools {
namespace {

namespace fs = std::filesystem;

using test_support::read_file;

// Within a file system the file itself goes, with its bits and times, over a link that stays
// unfollowed.
TEST(MoveIntoPlacePosixTest, RenamesOverTheTargetAndALinkThere) {
    test_support::TempDir dir;
    const fs::path victim = dir.write("victim.txt", "untouched");
    const fs::path from = dir.write("unpacked/f.sh", "new");
    // 0750 is not a default mode, so finding it afterwards shows the bits went with the file.
    ASSERT_EQ(::chmod(from.c_str(), 0750), 0);
    struct stat before {};
    ASSERT_EQ(::stat(from.c_str(), &before), 0);
    fs::create_directories(dir / "dest");
    // The target name is a link to victim; the rename must replace the link, not write into
    // victim.
    fs::create_symlink(victim, dir / "dest/f.sh");
    std::error_code ec;
    move_into_place(from, dir / "dest/f.sh", ec);
    ASSERT_FALSE(ec) << ec.message();
    struct stat after {};
    // lstat, not stat, checks the entry itself, so a link still in place would fail S_ISREG.
    ASSERT_EQ(::lstat((dir / "dest/f.sh").c_str(), &after), 0);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    EXPECT_EQ(after.st_mode & 07777, 0750u);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(read_file(dir / "dest/f.sh"), "new");
    EXPECT_EQ(read_file(victim), "untouched");
    EXPECT_FALSE(fs::exists(from));
}

TEST(MoveIntoPlacePosixTest, FailureChangesNothing) {
    test_support::TempDir dir;
    const fs::path target = dir.write("dest/f.txt", "old");
    std::error_code ec;
    // The source does not exist, so rename fails with ENOENT.
    move_into_place(dir / "missing", target, ec);
    EXPECT_TRUE(ec);
    EXPECT_EQ(read_file(target), "old");
}

}  // namespace
}  // namespace core::filetools

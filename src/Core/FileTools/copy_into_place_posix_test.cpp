/*
 * Checks on POSIX systems that copy_into_place gives the copy the source's exact permission bits,
 * even under a umask that would strip some of them, and the source's access and modification times
 * to the nanosecond.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Core/FileTools/copy_into_place.hpp"
#include "support/temp_dir.hpp"

namespace core::filetools {
namespace {

// The permission bits are the source's exactly, whatever the umask, and so is the access time.
TEST(CopyIntoPlacePosixTest, KeepsExactPermissionBitsAndAccessTime) {
    test_support::TempDir dir;
    const auto from = dir.write("f.sh", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(from.c_str(), 0751), 0);
    const struct timespec times[2] = {{1000000000, 123456789}, {1100000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, from.c_str(), times, 0), 0);
    // A umask of 077 would clear every group and other bit of a newly created file, so 0751
    // surviving shows the mode is set explicitly after creation.
    const mode_t old_umask = ::umask(077);
    copy_into_place(from, dir / "copy.sh");
    ::umask(old_umask);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "copy.sh").c_str(), &st), 0);
    // The 07777 mask keeps the permission bits with setuid, setgid and sticky, and drops the
    // file-type bits of st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_atim.tv_nsec, 123456789);
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
}

}  // namespace
}  // namespace core::filetools

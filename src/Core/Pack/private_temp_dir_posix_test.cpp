#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Core/Pack/private_temp_dir.hpp"
#include "support/temp_dir.hpp"

namespace core::pack {
namespace {

TEST(PrivateTempDirPosixTest, OnlyTheUserMayEnterWhateverTheUmask) {
    test_support::TempDir root;
    const mode_t old_umask = ::umask(0);
    const PrivateTempDir dir("prog-", root.path());
    ::umask(old_umask);
    struct stat st {};
    ASSERT_EQ(::lstat(dir.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

}  // namespace
}  // namespace core::pack

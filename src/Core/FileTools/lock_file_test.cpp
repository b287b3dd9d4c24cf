/*
 * Tests that try_lock grants one holder at a time within one process, and that the lock survives a
 * move and ends when its owner is reset. A lock file in a missing directory must throw with its
 * path and a non-zero code.
 */
#include "Core/FileTools/lock_file.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace core::filetools {
namespace {

namespace fs = std::filesystem;

TEST(LockFileTest, OneHolderAtATime) {
    ::test_support::TempDir dir;
    const fs::path path = dir.path() / ".lock";
    auto first = LockFile::try_lock(path);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(LockFile::try_lock(path).has_value()) << "held by the first";

    std::optional<LockFile> moved = std::move(first);
    first.reset();  // a moved-from lock releases nothing
    EXPECT_FALSE(LockFile::try_lock(path).has_value()) << "still held after a move";

    moved.reset();
    auto second = LockFile::try_lock(path);
    EXPECT_TRUE(second.has_value()) << "free once released";
    EXPECT_TRUE(fs::exists(path)) << "the lock file stays for the next taker";
}

TEST(LockFileTest, UnusableLockFileIsAnErrorWithItsReason) {
    ::test_support::TempDir dir;
    try {
        (void)LockFile::try_lock(dir.path() / "missing-dir" / ".lock");
        ADD_FAILURE() << "locked a file in a directory that does not exist";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.path1(), dir.path() / "missing-dir" / ".lock");
        // A non-zero error_code converts to true; what() is printed if it does not.
        EXPECT_TRUE(e.code()) << e.what();
    }
}

}  // namespace
}  // namespace core::filetools

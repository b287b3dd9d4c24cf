/*
 * Checks that the reported path is absolute, resolved, and names this test binary by its stem, so
 * the check holds with or without an extension.
 */
#include "Platform/Dirs/executable_path.hpp"

#include <gtest/gtest.h>

namespace platform::dirs {
namespace {

TEST(ExecutablePathTest, NamesThisTestProgram) {
    const auto path = running_executable_path();
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->is_absolute());
    EXPECT_EQ(path->stem(), "platform_dirs_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(*path));
    EXPECT_FALSE(std::filesystem::is_symlink(*path));
}

}  // namespace
}  // namespace platform::dirs

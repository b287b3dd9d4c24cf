/*
 * Checks replace_file on every platform: a move puts the new content under the target name and
 * removes the source, whether or not the target existed. A source that cannot be moved reports an
 * error and leaves the target's content as it was.
 */
#include "Core/FileTools/replace_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/read_file.hpp"
#include "support/temp_dir.hpp"

namespace core::filetools {
namespace {

using test_support::TempDir;

using test_support::read_file;

TEST(ReplaceFileTest, ReplacesOrCreatesTheTarget) {
    TempDir dir;
    const auto old_file = dir.write("f.txt", "old");
    const auto new_file = dir.write(".f.txt.tmp", "new");
    std::error_code ec;
    replace_file(new_file, old_file, ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(read_file(old_file), "new");
    EXPECT_FALSE(std::filesystem::exists(new_file));

    // No g.txt exists yet, so here the move creates the target instead of replacing one.
    replace_file(dir.write(".g.tmp", "g"), dir.path() / "g.txt", ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(read_file(dir.path() / "g.txt"), "g");
}

TEST(ReplaceFileTest, MissingSourceLeavesTheTarget) {
    TempDir dir;
    const auto target = dir.write("f.txt", "old");
    std::error_code ec;
    replace_file(dir.path() / "missing", target, ec);
    EXPECT_TRUE(ec);
    EXPECT_EQ(read_file(target), "old");
}

}  // namespace
}  // namespace core::filetools

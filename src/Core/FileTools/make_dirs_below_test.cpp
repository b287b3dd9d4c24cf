/*
 * Tests make_dirs_below against existing directories, a regular file in the way, and symbolic
 * links in the way.
 */
#include "Core/FileTools/make_dirs_below.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/temp_dir.hpp"

namespace core::filetools {
namespace {

namespace fs = std::filesystem;

TEST(MakeDirsBelowTest, MakesMissingKeepsExistingAndStopsAtAFile) {
    ::test_support::TempDir dir;
    fs::create_directories(dir.path() / "a/b");
    dir.write("a/b/keep.txt", "keep");
    // a and b already exist, so only c and d are made, and keep.txt must survive.
    const std::vector<std::string> deep{"a", "b", "c", "d"};
    make_dirs_below(dir.path(), deep);
    EXPECT_TRUE(fs::is_directory(dir.path() / "a/b/c/d"));
    EXPECT_TRUE(fs::exists(dir.path() / "a/b/keep.txt"));

    dir.write("a/file", "x");
    try {
        // The error comes at the second component, file, a regular file, so sub is never
        // attempted.
        make_dirs_below(dir.path(), std::vector<std::string>{"a", "file", "sub"});
        ADD_FAILURE() << "made a directory below a file";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code(), std::errc::not_a_directory) << e.what();
        EXPECT_EQ(e.path1(), dir.path() / "a/file") << "names the component in the way";
    }
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "a/file"));
}

// A link where a directory belongs is removed as itself; what it points at is never entered.
TEST(MakeDirsBelowTest, ReplacesLinksInsteadOfFollowingThem) {
    ::test_support::TempDir dir;
    fs::create_directories(dir.path() / "outside");
    fs::create_directories(dir.path() / "root");
    std::error_code no_links;
    // The error_code overload does not throw, so being unable to make links skips the test instead
    // of failing it.
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "root/a", no_links);
    if (no_links) GTEST_SKIP() << "symbolic links cannot be made here (Windows without the privilege)";
    // b is a dangling link; replacing it must not create nowhere.
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "root/b");
    make_dirs_below(dir.path() / "root", std::vector<std::string>{"a", "sub"});
    make_dirs_below(dir.path() / "root", std::vector<std::string>{"b"});
    // symlink_status looks at a itself, which must now be a real directory and not the link.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir.path() / "root/a")));
    EXPECT_TRUE(fs::is_directory(dir.path() / "root/a/sub"));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir.path() / "root/b")));
    // outside stays empty, so sub was made in the new directory and not through the old link.
    EXPECT_TRUE(fs::is_empty(dir.path() / "outside"));
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
}

}  // namespace
}  // namespace core::filetools

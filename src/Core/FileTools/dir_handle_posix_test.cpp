// POSIX only: symbolic links, which wine cannot make.
#include <gtest/gtest.h>

#include <fstream>

#include "Core/FileTools/dir_cursor.hpp"
#include "Core/FileTools/dir_handle.hpp"
#include "Core/FileTools/new_file.hpp"
#include "Core/FileTools/raw_file.hpp"
#include "support/temp_dir.hpp"

namespace core::filetools {
namespace {

namespace fs = std::filesystem;
using Parts = std::vector<std::string_view>;

// A link stands for nothing below the root: it is not entered, not opened as a file, and where
// a directory is made it is replaced, never followed.
TEST(DirHandleTest, LinksAreNeverFollowedBelowTheRoot) {
    const ::test_support::TempDir dir;
    fs::create_directories(dir.path() / "outside");
    fs::create_directories(dir.path() / "root");
    dir.write("outside/secret", "secret");
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "root/dirlink");
    fs::create_symlink(dir.path() / "outside/secret", dir.path() / "root/filelink");
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "root/dangling");
    fs::create_directory_symlink(dir.path() / "root", dir.path() / "rootlink");

    const DirHandle root(dir.path() / "rootlink");  // the root itself is taken as given
    EXPECT_FALSE(root.open_subdirectory("dirlink"));
    EXPECT_EQ(root.status("dirlink").kind, EntryKind::other);
    EXPECT_EQ(root.status("filelink").kind, EntryKind::other);
    EXPECT_THROW(RawFile(root, "filelink"), fs::filesystem_error);

    DirCursor find(dir.path() / "root", DirCursor::Missing::fail);
    EXPECT_EQ(find.enter(Parts{"dirlink"}), nullptr);

    DirCursor make(dir.path() / "root", DirCursor::Missing::make);
    const DirHandle* made = make.enter(Parts{"dirlink", "sub"});
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir.path() / "root/dirlink")));
    EXPECT_NE(make.enter(Parts{"dangling"}), nullptr);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir.path() / "root/dangling")));
    EXPECT_EQ(fs::directory_iterator(dir.path() / "outside")->path().filename(), "secret");
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
}

// Once open, a directory is written into as itself: a link swapped in for it afterwards does
// not lead the writes elsewhere.
TEST(DirHandleTest, AnOpenDirectoryIsNotRedirectedByALinkPutInItsPlace) {
    const ::test_support::TempDir dir;
    fs::create_directories(dir.path() / "root/d");
    fs::create_directories(dir.path() / "outside");
    DirCursor cursor(dir.path() / "root", DirCursor::Missing::make);
    const DirHandle* d = cursor.enter(Parts{"d"});
    ASSERT_NE(d, nullptr);
    fs::rename(dir.path() / "root/d", dir.path() / "root/moved");
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "root/d");
    {
        NewFile file(*d, "f");
        file.close();
        file.keep();
    }
    EXPECT_TRUE(fs::exists(dir.path() / "root/moved/f"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "outside"));
}

}  // namespace
}  // namespace core::filetools

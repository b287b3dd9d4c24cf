/*
 * Tests DirCursor in both modes and DirHandle's by-name operations. In make mode directories are
 * made and kept, a file in the way fails and is tried again once removed. In fail mode only
 * existing directories are found and nothing is made. NewFile, replace_file and RawFile are used
 * through an open directory.
 */
#include "Core/FileTools/dir_cursor.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Core/FileTools/new_file.hpp"
#include "Core/FileTools/raw_file.hpp"
#include "Platform/Text/byte_view.hpp"
#include "support/temp_dir.hpp"

#include "support/read_file.hpp"

namespace core::filetools {
namespace {

namespace fs = std::filesystem;
using Parts = std::vector<std::string_view>;

using test_support::read_file;

TEST(DirCursorTest, MakesDirectoriesOnceAndStopsAtAFileInTheWay) {
    const ::test_support::TempDir dir;
    DirCursor cursor(dir.path(), DirCursor::Missing::make);
    // No components gives the root.
    EXPECT_EQ(cursor.enter(Parts{})->path(), dir.path());
    const DirHandle* deep = cursor.enter(Parts{"a", "b", "c"});
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->path(), dir.path() / "a" / "b" / "c");
    EXPECT_TRUE(fs::is_directory(dir.path() / "a/b/c"));
    EXPECT_EQ(cursor.enter(Parts{"a", "x"})->path(), dir.path() / "a" / "x") << "a sibling below a kept parent";

    dir.write("a/file", "x");
    // Run twice: make mode does not remember the failed component, so the second call tries again
    // and fails the same way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            (void)cursor.enter(Parts{"a", "file", "sub"});
            ADD_FAILURE() << "made a directory below a file";
        } catch (const fs::filesystem_error& e) {
            EXPECT_EQ(e.code(), std::errc::not_a_directory) << e.what();
            EXPECT_EQ(e.path1(), dir.path() / "a" / "file") << "names the component in the way";
        }
    }
    fs::remove(dir.path() / "a/file");
    // The same path that failed twice now succeeds, since nothing of the failure was kept.
    EXPECT_EQ(cursor.enter(Parts{"a", "file", "sub"})->path(), dir.path() / "a" / "file" / "sub")
        << "a failure is tried again";
}

TEST(DirCursorTest, FindsOnlyWhatExists) {
    const ::test_support::TempDir dir;
    fs::create_directories(dir.path() / "a/b");
    dir.write("a/file", "x");
    DirCursor cursor(dir.path(), DirCursor::Missing::fail);
    EXPECT_EQ(cursor.enter(Parts{"a", "b"})->path(), dir.path() / "a" / "b");
    EXPECT_EQ(cursor.enter(Parts{"a", "missing"}), nullptr);
    // After "missing" failed, a deeper path under it is nullptr as well.
    EXPECT_EQ(cursor.enter(Parts{"a", "missing", "deeper"}), nullptr);
    EXPECT_EQ(cursor.enter(Parts{"a", "file"}), nullptr) << "a file is no directory";
    // A prefix of earlier paths comes back from the kept handles.
    EXPECT_EQ(cursor.enter(Parts{"a"})->path(), dir.path() / "a");
    EXPECT_FALSE(fs::exists(dir.path() / "a/missing")) << "nothing is made";

    DirCursor nowhere(dir.path() / "none", DirCursor::Missing::fail);
    EXPECT_EQ(nowhere.enter(Parts{}), nullptr);
    EXPECT_EQ(nowhere.enter(Parts{"a"}), nullptr);
    DirCursor make_nowhere(dir.path() / "none", DirCursor::Missing::make);
    // The root is opened by DirHandle's constructor in both modes and never made, so make mode
    // throws.
    EXPECT_THROW((void)make_nowhere.enter(Parts{"a"}), fs::filesystem_error) << "the root is never made";
}

// Files are looked at, made, read and renamed by their names in an open directory.
TEST(DirHandleTest, EntriesByName) {
    const ::test_support::TempDir dir;
    fs::create_directories(dir.path() / "d/sub");
    dir.write("d/f.txt", "12345");
    const DirHandle root(dir.path());
    const auto d = root.open_subdirectory("d");
    ASSERT_TRUE(d);
    EXPECT_FALSE(root.open_subdirectory("missing"));
    // A regular file is no directory, so nothing is opened.
    EXPECT_FALSE(d->open_subdirectory("f.txt"));
    EXPECT_EQ(d->status("f.txt").kind, EntryKind::regular);
    EXPECT_EQ(d->status("f.txt").size, 5u);
    EXPECT_EQ(d->status("sub").kind, EntryKind::directory);
    EXPECT_EQ(d->status("missing").kind, EntryKind::missing);
    EXPECT_EQ(d->path_of("f.txt"), dir.path() / "d" / "f.txt");

    {
        NewFile file(*d, "new.tmp");
        const std::string text = "new";
        file.write(platform::byte_view(text));
        file.close();
        std::error_code ec;
        replace_file(*d, "new.tmp", "f.txt", ec);
        ASSERT_FALSE(ec) << ec.message();
        // keep() comes only after the rename, so the guard never removes a name that now holds the
        // target's data.
        file.keep();
    }
    EXPECT_EQ(read_file(dir.path() / "d/f.txt"), "new");
    EXPECT_FALSE(fs::exists(dir.path() / "d/new.tmp"));
    { NewFile dropped(*d, "dropped.tmp"); }
    EXPECT_FALSE(fs::exists(dir.path() / "d/dropped.tmp")) << "removed through the directory unless kept";
    // Creation fails on a name that already exists.
    EXPECT_THROW(NewFile(*d, "f.txt"), fs::filesystem_error) << "never over an existing name";

    RawFile file(*d, "f.txt");
    EXPECT_EQ(file.regular_file_size(), 3u);
    std::array<std::byte, 8> buffer{};
    // "new" is 3 bytes, so an 8-byte buffer gets 3.
    EXPECT_EQ(file.readinto(buffer), 3u);
    try {
        RawFile missing(*d, "missing");
        ADD_FAILURE() << "opened";
    } catch (const fs::filesystem_error& e) {
        // The error names the full path, built by path_of.
        EXPECT_EQ(e.path1(), dir.path() / "d" / "missing");
    }
}

}  // namespace
}  // namespace core::filetools

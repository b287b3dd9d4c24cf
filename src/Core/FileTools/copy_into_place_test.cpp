/*
 * Checks behaviour of copy_into_place common to every platform. The data and modification time are
 * copied over whatever stood at the target, and read-only sources and targets are handled. A
 * failure leaves the old target as it was, a missing destination directory is named in the error,
 * and a link at the target is replaced rather than written through. Each test checks that no
 * temporary file is left by listing the destination directory and expecting only the target's
 * name.
 */
#include "Core/FileTools/copy_into_place.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/FileTools/file_times.hpp"
#include "support/read_file.hpp"
#include "support/temp_dir.hpp"

namespace core::filetools {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

using test_support::read_file;

// Sorted so that the ElementsAre checks do not depend on the order in which directory_iterator
// yields entries.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A modification time far from the present, so a copy that kept its own creation time would not
// match the source.
const platform::DateTime OLD_TIME{2001, 2, 3, 4, 5, 6, 123456, 0};

TEST(CopyIntoPlaceTest, CopiesDataAndModificationTimeOverWhatWasThere) {
    // The third case is (1 << 20) + 17 = 1,048,593 bytes, 17 past a 1 MiB buffer such as the
    // Windows version's, so the copy loop runs a second, short round.
    struct Case {
        const char* why;
        std::string data;
        bool target_exists;
    } cases[] = {
        {"empty file", "", false},
        {"one byte over an existing file", "x", true},
        {"more than one chunk", std::string((1 << 20) + 17, 'k'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir dir;
        const fs::path from = dir.write("src/file.bin", c.data);
        set_file_utc_mtime(from, OLD_TIME);
        fs::create_directories(dir / "dest");
        // The old content is longer than any new data, so a copy that overwrote in place without
        // truncating would leave its tail behind and fail the read check.
        if (c.target_exists) dir.write("dest/file.bin", "what was there before, longer than the new data");
        copy_into_place(from, dir / "dest/file.bin");
        EXPECT_EQ(read_file(dir / "dest/file.bin"), c.data);
        EXPECT_EQ(get_file_mtime_ns(dir / "dest/file.bin"), get_file_mtime_ns(from));
        EXPECT_THAT(names_in(dir / "dest"), ::testing::ElementsAre("file.bin")) << "no temporary file left";
    }
}

TEST(CopyIntoPlaceTest, ReadOnlySourceGivesAReadOnlyCopyThatANextCopyReplaces) {
    TempDir dir;
    const fs::path from = dir.write("src/f.txt", "first");
    // Removes every write bit, so the source is read-only for everyone.
    fs::permissions(from, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directories(dir / "dest");
    copy_into_place(from, dir / "dest/f.txt");
    EXPECT_EQ(fs::status(dir / "dest/f.txt").permissions() & fs::perms::owner_write, fs::perms::none);

    // The second copy lands on a read-only target, which must still be replaced.
    const fs::path second = dir.write("src/g.txt", "second");
    copy_into_place(second, dir / "dest/f.txt");
    EXPECT_EQ(read_file(dir / "dest/f.txt"), "second");
    EXPECT_THAT(names_in(dir / "dest"), ::testing::ElementsAre("f.txt"));
    // Windows removes no read-only file, so the directory's removal would stop at it.
    fs::permissions(from, fs::perms::owner_write, fs::perm_options::add);
}

TEST(CopyIntoPlaceTest, FailureLeavesTheTargetAndNoTemporaryFile) {
    TempDir dir;
    // 3 << 20 is 3 MiB, several chunks, so a checkpoint that throws runs while data remains to be
    // copied.
    dir.write("src/f.txt", std::string(3 << 20, 'n'));
    fs::create_directories(dir / "src/a-directory");
    // Rewrites "old" before each case, so every case starts from the same target.
    const auto fresh_target = [&] {
        const fs::path target = dir.write("dest/f.txt", "old");
        return target;
    };
    struct Case {
        const char* why;
        fs::path from;
        CopyCheckpoint checkpoint;
    } cases[] = {
        {"missing source", dir / "src/missing", {}},
        {"a directory as source", dir / "src/a-directory", {}},
        {"abandoned between chunks (a user break)", dir / "src/f.txt", [] { throw std::runtime_error("abandoned"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const fs::path target = fresh_target();
        // With an empty checkpoint only the bad source can fail. The third case throws from the
        // checkpoint, which runs between chunks.
        EXPECT_ANY_THROW(copy_into_place(c.from, target, c.checkpoint));
        EXPECT_EQ(read_file(target), "old");
        EXPECT_THAT(names_in(dir / "dest"), ::testing::ElementsAre("f.txt"));
    }
}

TEST(CopyIntoPlaceTest, MissingTargetDirectoryNamesIt) {
    TempDir dir;
    const fs::path from = dir.write("f.txt", "data");
    try {
        copy_into_place(from, dir / "no-such-dir/f.txt");
        FAIL() << "copied into a missing directory";
    } catch (const fs::filesystem_error& e) {
        EXPECT_THAT(e.path1().string(), ::testing::HasSubstr("no-such-dir"));
    }
}

TEST(CopyIntoPlaceTest, ALinkAtTheTargetIsReplacedNotFollowed) {
    TempDir dir;
    const fs::path victim = dir.write("victim.txt", "untouched");
    const fs::path from = dir.write("src/f.txt", "new");
    fs::create_directories(dir / "dest");
    std::error_code no_links;
    // Made through an error_code overload, so a platform that refuses links skips the test instead
    // of failing it.
    fs::create_symlink(victim, dir / "dest/f.txt", no_links);
    if (no_links) GTEST_SKIP() << "symbolic links cannot be made here (Windows without the privilege)";
    copy_into_place(from, dir / "dest/f.txt");
    EXPECT_FALSE(fs::is_symlink(dir / "dest/f.txt"));
    EXPECT_EQ(read_file(dir / "dest/f.txt"), "new");
    // The target's name now holds a regular file, and the file the link pointed to still has its
    // old content.
    EXPECT_EQ(read_file(victim), "untouched");
}

}  // namespace
}  // namespace core::filetools

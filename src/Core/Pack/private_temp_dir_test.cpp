/*
 * Platform-neutral tests of PrivateTempDir and remove_stale_temp_dirs in a throwaway root. A new
 * directory gets the prefix, stays locked while alive and is removed with its read-only contents.
 * Two directories get distinct names, and only unlocked directories of the prefix count as stale.
 * A missing root makes cleanup return nothing but makes construction throw.
 */
#include "Core/Pack/private_temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/FileTools/lock_file.hpp"
#include "support/temp_dir.hpp"

namespace core::pack {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Sorted so that comparisons do not depend on the order of directory iteration.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PrivateTempDirTest, MadeLockedAndRemovedWithReadOnlyContents) {
    TempDir root;
    fs::path made;
    {
        const PrivateTempDir dir("prog-", root.path());
        made = dir.path();
        EXPECT_EQ(made.parent_path(), root.path());
        EXPECT_TRUE(made.filename().string().starts_with("prog-"));
        EXPECT_TRUE(fs::is_directory(made));
        // The lock is already taken, so a cleanup running now would leave this directory alone.
        EXPECT_FALSE(filetools::LockFile::try_lock(made / PrivateTempDir::LOCK_FILE_NAME).has_value())
            << "held while in use";
        root.write(made / "sub/file.txt", "data");
        // A read-only file and a directory without owner write: the destructor's remove_tree must
        // give back rights to delete them.
        fs::permissions(made / "sub/file.txt",
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        fs::permissions(made / "sub", fs::perms::owner_write, fs::perm_options::remove);
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_THAT(names_in(root.path()), ::testing::IsEmpty());
}

TEST(PrivateTempDirTest, TwoDirectoriesNeverShareAName) {
    TempDir root;
    const PrivateTempDir a("prog-", root.path());
    const PrivateTempDir b("prog-", root.path());
    EXPECT_NE(a.path(), b.path());
}

// Only what a killed run of the same program left is removed: a directory of the prefix whose
// lock nobody holds.
TEST(PrivateTempDirTest, StaleDirectoriesOfThePrefixGoOthersStay) {
    TempDir root;
    const auto with_lock_file = [&](const std::string& name) {
        fs::create_directories(root / name / "_velkor");
        root.write(fs::path(name) / "_velkor/file", "left by a killed run");
        root.write(fs::path(name) / PrivateTempDir::LOCK_FILE_NAME, "");
        return root / name;
    };
    const fs::path stale = with_lock_file("prog-stale1");
    const fs::path other_program = with_lock_file("other-stale1");
    fs::create_directories(root / "prog-unlocked-yet");  // its maker has not taken the lock yet
    root.write("prog-a-file", "not a directory");
    // Holds its lock, so it counts as in use and must survive the cleanup.
    const PrivateTempDir in_use("prog-", root.path());
    std::error_code no_links;
    // If symlinks cannot be made here, the link case below is skipped.
    fs::create_symlink(with_lock_file("target-of-link"), root / "prog-link", no_links);

    const auto removed = remove_stale_temp_dirs("prog-", root.path());
    // Only stale goes: other-stale1 has another prefix, prog-unlocked-yet has no lock file,
    // prog-a-file is no directory, the in-use one is locked and prog-link is a link.
    EXPECT_THAT(removed, ::testing::ElementsAre(stale));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(other_program / "_velkor/file"));
    EXPECT_TRUE(fs::exists(root / "prog-unlocked-yet"));
    EXPECT_TRUE(fs::exists(root / "prog-a-file"));
    EXPECT_TRUE(fs::exists(in_use.path() / PrivateTempDir::LOCK_FILE_NAME));
    if (!no_links) {
        EXPECT_TRUE(fs::exists(root / "target-of-link/_velkor/file")) << "a link is not followed";
    }
}

TEST(PrivateTempDirTest, MissingTemporaryRootRemovesNothingAndSaysSo) {
    TempDir root;
    EXPECT_THAT(remove_stale_temp_dirs("prog-", root / "missing"), ::testing::IsEmpty());
    // Cleanup swallows the missing root, but construction with an explicit parent reports it.
    EXPECT_THROW(PrivateTempDir("prog-", root / "missing"), fs::filesystem_error);
}

}  // namespace
}  // namespace core::pack

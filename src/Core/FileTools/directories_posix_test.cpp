/*
 * Checks on POSIX that expect_directory follows symbolic links: a link to a directory passes, and
 * a dangling link counts as missing.
 */
#include <gtest/gtest.h>

#include "Core/FileTools/directories.hpp"
#include "Core/errors.hpp"
#include "support/temp_dir.hpp"

// POSIX only: symbolic links need privileges on Windows (and wine has none).
namespace core::filetools {
namespace {

using test_support::TempDir;

namespace fs = std::filesystem;

TEST(DirectoriesPosixTest, ExpectDirectoryFollowsLinks) {
    TempDir dir;
    fs::create_symlink(dir.path(), dir.path() / "dirlink");
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");

    EXPECT_NO_THROW(expect_directory(dir.path() / "dirlink"));
    try {
        // The target does not exist, so status reports not_found and the missing-directory message
        // names the link itself.
        expect_directory(dir.path() / "dangling");
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), "Missing directory " + (dir.path() / "dangling").string());
    }
}

}  // namespace
}  // namespace core::filetools

#include "Core/FileTools/directories.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "Core/errors.hpp"
#include "support/temp_dir.hpp"

namespace core::filetools {
namespace {

using test_support::TempDir;

namespace fs = std::filesystem;

std::string user_error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const UserError& e) {
        return e.what();
    }
    return "no error";
}

TEST(DirectoriesTest, ExpectDirectory) {
    TempDir dir;
    const auto file = dir.write("f.txt", "x");

    EXPECT_NO_THROW(expect_directory(dir.path()));
    EXPECT_EQ(user_error_of([&] { expect_directory(dir.path() / "missing"); }),
              "Missing directory " + (dir.path() / "missing").string());
    EXPECT_EQ(user_error_of([&] { expect_directory(dir.path() / "f.txt" / "x"); }),
              "Missing directory " + (dir.path() / "f.txt" / "x").string());
    EXPECT_EQ(user_error_of([&] { expect_directory(file); }), "Expected " + file.string() + " to be a directory");
}

TEST(DirectoriesTest, EnsureDirExists) {
    TempDir dir;
    const auto file = dir.write(fs::path("d") / "f.txt", "x");

    // Creates the directory and its missing ancestors; an existing directory is fine.
    ensure_dir_exists(dir.path() / "a" / "b" / "c");
    EXPECT_TRUE(fs::is_directory(dir.path() / "a" / "b" / "c"));
    EXPECT_NO_THROW(ensure_dir_exists(dir.path() / "a" / "b" / "c"));
    EXPECT_NO_THROW(ensure_dir_exists(dir.path() / "a" / "b" / "c" / ""));

    // A file in the way is named, and nothing is created.
    EXPECT_EQ(user_error_of([&] { ensure_dir_exists(file); }), "Expected " + file.string() + " to be a directory");
    EXPECT_EQ(user_error_of([&] { ensure_dir_exists(file / "sub" / "deeper"); }),
              "Expected " + file.string() + " to be a directory");
    EXPECT_EQ(user_error_of([&] { ensure_dir_exists(file / "sub"); }),
              "Expected " + file.string() + " to be a directory");
    EXPECT_FALSE(fs::exists(dir.path() / "d" / "f.txt" / "sub"));
}

// Runs a test in another working directory and goes back on every path.
class CwdGuard {
public:
    explicit CwdGuard(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~CwdGuard() { fs::current_path(old_); }

private:
    fs::path old_;
};

TEST(DirectoriesTest, RelativePathsStartBelowTheFirstName) {
    TempDir dir;
    dir.write("f.txt", "x");
    dir.write("d/f.txt", "x");
    const CwdGuard cwd(dir.path());
    // The first component is never checked itself, so the system's error reports this one.
    EXPECT_THROW(ensure_dir_exists("./f.txt/sub"), fs::filesystem_error);
    EXPECT_EQ(user_error_of([] { ensure_dir_exists("./d/f.txt/sub/x"); }),
              "Expected " + (fs::path("d") / "f.txt").string() + " to be a directory");
    ensure_dir_exists("new/dir");
    EXPECT_TRUE(fs::is_directory(dir.path() / "new" / "dir"));
}

TEST(DirectoriesTest, SystemFailuresPropagate) {
    TempDir dir;
    // No file system takes a 300-byte name; the system's own error comes through.
    EXPECT_THROW(ensure_dir_exists(dir.path() / std::string(300, 'n') / "x"), fs::filesystem_error);
}

}  // namespace
}  // namespace core::filetools

/*
 * POSIX-only checks of PrivateTempDir: the mode of a new directory whatever the umask, and moving
 * past an unusable TMPDIR to TEMP. TempVariables swaps the environment reader for one that knows
 * only TMPDIR and TEMP, and restores the default when it ends.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Pack/private_temp_dir.hpp"
#include "Platform/Os/environment.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace core::pack {
namespace {

TEST(PrivateTempDirPosixTest, OnlyTheUserMayEnterWhateverTheUmask) {
    test_support::TempDir root;
    // Under umask 0 nothing is masked off, so the 0700 mode must come from mkdtemp itself.
    const mode_t old_umask = ::umask(0);
    const PrivateTempDir dir("prog-", root.path());
    ::umask(old_umask);
    struct stat st {};
    ASSERT_EQ(::lstat(dir.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// An environment of TMPDIR and TEMP alone, while it lives.
class TempVariables {
public:
    TempVariables(std::string tmpdir, std::string temp) {
        platform::os::set_environment_reader([tmpdir, temp](const std::string& name) -> std::optional<std::string> {
            if (name == "TMPDIR") return tmpdir;
            if (name == "TEMP") return temp;
            return std::nullopt;
        });
    }
    ~TempVariables() { platform::os::set_environment_reader({}); }
    TempVariables(const TempVariables&) = delete;
    TempVariables& operator=(const TempVariables&) = delete;
};

// A TMPDIR that cannot hold the directory does not stop the program: the next place serves.
TEST(PrivateTempDirPosixTest, AnUnusableTmpdirIsPassedOver) {
    // A privileged user could write into the 0555 directory, which would make that case pass for
    // the wrong reason.
    KELO_RUN_UNPRIVILEGED();
    const test_support::TempDir box;
    box.write("a-file", "not a directory");
    std::filesystem::create_directories(box / "read-only");
    ASSERT_EQ(::chmod((box / "read-only").c_str(), 0555), 0);
    std::filesystem::create_directories(box / "temp");
    for (const std::string& tmpdir :
         {std::string(), (box / "missing").string(), (box / "a-file").string(), (box / "read-only").string()}) {
        SCOPED_TRACE("TMPDIR=" + tmpdir);
        const TempVariables variables(tmpdir, (box / "temp").string());
        const PrivateTempDir dir("prog-");
        EXPECT_EQ(dir.path().parent_path(), box / "temp");
    }
    // Write rights are given back so that removing the box is not hindered.
    ASSERT_EQ(::chmod((box / "read-only").c_str(), 0755), 0);
}

}  // namespace
}  // namespace core::pack

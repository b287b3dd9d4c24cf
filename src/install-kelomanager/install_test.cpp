/*
 * Tests installation against a temporary tree. The fixture writes three files under
 * `resources/_velkor` with a fixed modification time and lists them, in that order, in an
 * installer manifest for version 3.1 b2. It also points the packed resource directory at
 * `resources`, so `install_kelomanager` finds them there. The cases cover copying versus moving, a
 * reinstall that replaces only listed files, failures and user breaks that leave the old version
 * file and no temporary files, a destination that is a file, and a directory link inside the
 * destination.
 */
#include "install-kelomanager/install.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/FileTools/file_times.hpp"
#include "Core/errors.hpp"
#include "Core/interrupt.hpp"
#include "Core/resource_path.hpp"
#include "install-kelomanager/program_names.hpp"
#include "kelomanager/file_info.hpp"
#include "kelomanager/manifest_file.hpp"
#include "support/temp_dir.hpp"

namespace install_kelomanager {
namespace {

namespace fs = std::filesystem;
using core::filetools::RelPath;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode returns the bytes unchanged, so a stray line ending would show in the
    // comparisons.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file below `dir`, relative, with "/" separators.
std::vector<std::string> files_below(const fs::path& dir) {
    std::vector<std::string> names;
    // Directories are skipped, so the lock file counts but directory entries do not.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_directory()) names.push_back(e.path().lexically_relative(dir).generic_string());
    // Sorting fixes the order for `ElementsAre`: `.kelomanager.lock` comes before
    // `.kelomanager/...` because `.` sorts below `/`, and uppercase `KELO_` comes before lowercase
    // `kelomanager`.
    std::sort(names.begin(), names.end());
    return names;
}

// This fixed time differs from the present, so a file that got a fresh time on install fails the
// time comparison.
const platform::DateTime PACKED_TIME{2004, 5, 6, 7, 8, 9, 0, 0};

// The installer's resources as it finds them once unpacked: _velkor/ with the manager's files
// and the installer manifest listing them.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::cmdline::reset_debug_ctx_for_tests();
        core::cmdline::debug_ctx().set_quiet(true);
        // Reset first, because tests call `SetUp` again inside their loops.
        core::detail::reset_packed_resource_dir();
        core::set_packed_resource_dir(tmp_ / "resources");
        source_ = tmp_ / "resources/_velkor";
        dest_ = tmp_ / "dest";
        // The order of `add` calls is the order the manifest lists and installs.
        add("kelomanager", "manager v2");
        add(".kelomanager/_velkor/manifest.json", "{\"archive\": 2}");
        add("KELO_update.sh", "#!/bin/sh\n");
        // With patch "b2", `full()` gives "3.1 b2", the text the version file must hold.
        write_manifest({3, 1, "b2"});
    }
    void TearDown() override {
        core::detail::reset_packed_resource_dir();
        core::cmdline::reset_debug_ctx_for_tests();
        // This clears the interrupt flag that the Ctrl+C case leaves set, so later tests are not
        // interrupted.
        core::set_interrupt_requested(false);
    }

    void add(const std::string& name, const std::string& data) {
        // Adding a name again appends a duplicate here, but `insert_or_assign` below keeps one
        // manifest entry per path.
        listed_.push_back(name);
        core::filetools::set_file_utc_mtime(tmp_.write(source_ / name, data), PACKED_TIME);
    }

    void write_manifest(kelomanager::AppVersion version) {
        kelomanager::InstallerManifest manifest;
        manifest.parent_app = "Ostrel";
        manifest.app_version = std::move(version);
        const kelomanager::GetFileInfo info;
        for (const auto& name : listed_) {
            const RelPath rel{core::filetools::PathPiece(name)};
            manifest.binaries.insert_or_assign(
                rel, fs::exists(source_ / rel) ? info(source_ / rel) : kelomanager::FileInfo{});
        }
        // The manifest is written after all `add` calls, so it records the final contents and
        // times.
        kelomanager::write_manifest_file(source_ / "manifest.json", manifest);
    }

    test_support::TempDir tmp_;
    fs::path source_;
    fs::path dest_;
    std::vector<std::string> listed_;
};

// Copied from a development build's files, which stay; moved where it can be from a packed
// installer's own unpacked ones: the same files, times and version either way.
TEST_F(InstallTest, PutsTheListedFilesInPlaceWithTheirTimesAndWritesTheVersionLast) {
    for (const bool disposable : {false, true}) {
        SCOPED_TRACE(disposable ? "moved" : "copied");
        // `SetUp` rebuilds the source at the start of each pass, since the moved pass may empty
        // it.
        SetUp();
        const std::map<std::string, std::string> contents = {{"kelomanager", "manager v2"},
                                                             {".kelomanager/_velkor/manifest.json", "{\"archive\": 2}"},
                                                             {"KELO_update.sh", "#!/bin/sh\n"}};
        // Calling `install_from` directly chooses the mode explicitly instead of inferring it from
        // the packed resource directory.
        detail::install_from(source_, dest_, disposable);
        // The lock file of one installation at a time beside what was installed.
        EXPECT_THAT(files_below(dest_),
                    ::testing::ElementsAre(".kelomanager.lock", ".kelomanager/_velkor/manifest.json", "KELO_update.sh",
                                           "KELO_version.txt", "kelomanager"));
        EXPECT_EQ(read_text(dest_ / "KELO_version.txt"), "3.1 b2") << "the full version, no line break";
        for (const auto& [name, data] : contents) {
            EXPECT_EQ(read_text(dest_ / name), data) << name;
            // The installed file keeps the source's time in both modes.
            EXPECT_EQ(core::filetools::get_file_utc_mtime(dest_ / name), PACKED_TIME) << name;
            // Only copies must leave the source behind; moved files may be gone.
            if (!disposable) {
                EXPECT_TRUE(fs::exists(source_ / name)) << "a development build's files stay";
            }
        }
        // This removes the destination so the second pass starts from nothing.
        fs::remove_all(dest_);
    }
}

TEST_F(InstallTest, SecondInstallReplacesListedFilesAndLeavesOthers) {
    detail::install_from(source_, dest_, false);
    // A hand-edited listed file must be overwritten, while unlisted files, including ones in other
    // subdirectories, must survive.
    tmp_.write(dest_ / "kelomanager", "changed by hand");
    tmp_.write(dest_ / "notes.txt", "the user's own");
    tmp_.write(dest_ / "bin/Ostrel.exe", "the product");
    add("kelomanager", "manager v3");
    // With no patch the version file must read just "3.2".
    write_manifest({3, 2, std::nullopt});
    detail::install_from(source_, dest_, false);
    EXPECT_EQ(read_text(dest_ / "kelomanager"), "manager v3");
    EXPECT_EQ(read_text(dest_ / "KELO_version.txt"), "3.2");
    EXPECT_EQ(read_text(dest_ / "notes.txt"), "the user's own");
    EXPECT_EQ(read_text(dest_ / "bin/Ostrel.exe"), "the product");
}

// An installation that stops half-way never announces the new version, and leaves no
// temporary file; what was copied before the failure stays.
TEST_F(InstallTest, FailureOrUserBreakLeavesTheOldVersionFile) {
    // An existing version file is what each failure must leave untouched.
    tmp_.write(dest_ / "KELO_version.txt", "3.0");
    struct Case {
        const char* why;
        std::function<void()> prepare;
        bool user_break;
    } cases[] = {
        {"a listed file is missing", [&] { fs::remove(source_ / "KELO_update.sh"); }, false},
        {"a directory stands where a listed file belongs", [&] { tmp_.write(dest_ / "KELO_update.sh/inside", "x"); },
         false},
        {"Ctrl+C", [] { core::set_interrupt_requested(true); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case breaks the run differently: a missing source file, a directory in the way of a
        // target, or a pending interrupt checked before each file.
        c.prepare();
        if (c.user_break) {
            EXPECT_THROW(install_kelomanager(dest_), core::UserBreak);
        } else {
            EXPECT_THROW(install_kelomanager(dest_), fs::filesystem_error);
        }
        // The version file is written only after every listed file, so any earlier failure leaves
        // "3.0".
        EXPECT_EQ(read_text(dest_ / "KELO_version.txt"), "3.0");
        for (const auto& name : files_below(dest_))
            EXPECT_THAT(name, ::testing::Not(::testing::HasSubstr(".kelo-partial")));
        // `SetUp` restores the source and manifest, and removing the blocking directory clears the
        // second case's obstacle. The Ctrl+C case comes last, so its flag affects no later case.
        SetUp();
        fs::remove_all(dest_ / "KELO_update.sh");
    }
}

TEST_F(InstallTest, DestinationThatIsAFileIsRefusedBeforeAnythingIsCopied) {
    // The destination already exists as a regular file, so creating it as a directory fails before
    // anything is copied.
    tmp_.write(dest_, "a file");
    EXPECT_THROW(install_kelomanager(dest_), fs::filesystem_error);
    EXPECT_EQ(read_text(dest_), "a file");
}

TEST_F(InstallTest, ALinkInTheDestinationIsReplacedNotFollowed) {
    const fs::path elsewhere = tmp_ / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(dest_);
    std::error_code no_links;
    // The `error_code` form reports, instead of throwing, when the platform refuses to create
    // links.
    fs::create_directory_symlink(elsewhere, dest_ / ".kelomanager", no_links);
    if (no_links) GTEST_SKIP() << "symbolic links cannot be made here (Windows without the privilege)";
    install_kelomanager(dest_);
    // The link itself must be replaced by a real directory and its target left empty, proving
    // nothing was written through it.
    EXPECT_FALSE(fs::is_symlink(dest_ / ".kelomanager"));
    EXPECT_EQ(read_text(dest_ / ".kelomanager/_velkor/manifest.json"), "{\"archive\": 2}");
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
}  // namespace install_kelomanager

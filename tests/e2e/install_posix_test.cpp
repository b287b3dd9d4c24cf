// install-kelomanager on POSIX systems: what needs a user break or a shell.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/FileTools/lock_file.hpp"
#include "e2e_support.hpp"
#include "kelomanager/destination_lock.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::read_text;
using e2e::write_text;
using ::testing::Contains;
using ::testing::HasSubstr;

std::vector<std::string> temporary_files(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e2e::utf8(e.path().filename()).ends_with(".kelo-partial")) found.push_back(e2e::utf8(e.path()));
    return found;
}

// The installer copies in manifest order; the last listed file is a FIFO that no one writes,
// so the installation waits there for ever, until Ctrl+C. The plain program runs from the
// source-tree layout beside it, where such a file can be put.
TEST(InstallPosix, CtrlCStopsTheInstallationBeforeTheVersionFile) {
    e2e::TempDir tmp;
    const fs::path program = tmp / "install-kelomanager";
    std::error_code no_link;
    fs::create_hard_link(e2e::plain_installer_exe(), program, no_link);
    if (no_link) fs::copy_file(e2e::plain_installer_exe(), program);
    const fs::path source = tmp / "bin/_velkor";
    write_text(source / "a.txt", "first file\n");
    write_text(source / "z.bin", "stands for a file that never ends\n");
    const auto pack = e2e::run(e2e::kelopack_exe(), {e2e::utf8(e2e::kelopack_exe()), "installer", e2e::utf8(source)});
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    fs::remove(source / "z.bin");
    ASSERT_EQ(::mkfifo((source / "z.bin").c_str(), 0644), 0);
    const fs::path dest = tmp / "dest";
    write_text(dest / "KELO_version.txt", "0.9");

    e2e::Background run(program, {e2e::utf8(program), e2e::utf8(dest)});
    ASSERT_TRUE(run.wait_for_output("Installing kelomanager"));
    run.interrupt();
    const auto r = run.wait();
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("User break"));
    EXPECT_EQ(read_text(dest / "KELO_version.txt"), "0.9") << "the new version is never announced";
    EXPECT_THAT(temporary_files(dest), ::testing::IsEmpty());
}

// The one-file installer has unpacked its payload into a private temporary directory when it
// waits for another installation into the same place; told to end in any of the usual ways, it
// ends as after Ctrl+C and removes that directory.
TEST(InstallPosix, EveryRequestToEndRemovesThePrivateDirectory) {
    for (const auto how :
         {e2e::Background::Ending::user_break, e2e::Background::Ending::terminate, e2e::Background::Ending::hang_up}) {
        SCOPED_TRACE(static_cast<int>(how));
        e2e::TempDir tmp;
        fs::create_directories(tmp / "tmp");
        const fs::path dest = tmp / "dest";
        fs::create_directories(dest);
        const auto other_installation = core::filetools::LockFile::try_lock(dest / kelomanager::LOCK_FILE_NAME);
        ASSERT_TRUE(other_installation.has_value());
        e2e::RunOptions options;
        options.env = {{"TMPDIR", e2e::utf8(tmp / "tmp")}, {"NO_COLOR", std::nullopt}};
        e2e::Background run(e2e::installer_exe(), {e2e::utf8(e2e::installer_exe()), e2e::utf8(dest)}, options);
        ASSERT_TRUE(run.wait_for_output("Waiting for another run that is installing into"));
        EXPECT_FALSE(fs::is_empty(tmp / "tmp")) << "the payload is unpacked by now";
        run.interrupt(how);
        const auto r = run.wait();
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_THAT(r.out, HasSubstr("User break"));
        EXPECT_TRUE(fs::is_empty(tmp / "tmp")) << "the private directory is removed";
        EXPECT_FALSE(fs::exists(dest / "KELO_version.txt"));
    }
}

// The update script runs the installed manager's extract into ../bin and ends with its status.
TEST(InstallPosix, UpdateScriptExtractsIntoTheBinDirectoryBesideIt) {
    e2e::TempDir tmp;
    fs::create_directories(tmp / "tmp");
    e2e::RunOptions options;
    options.env = {{"TMPDIR", e2e::utf8(tmp / "tmp")}, {"NO_COLOR", std::nullopt}};
    const fs::path updates = tmp / "Ostrel/updates";
    const auto installed =
        e2e::run(e2e::installer_exe(), {e2e::utf8(e2e::installer_exe()), e2e::utf8(updates)}, options);
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    EXPECT_THAT(installed.out, HasSubstr("Now you can run " + e2e::utf8(updates / "KELO_update.sh") + "."));

    const fs::path script = updates / "KELO_update.sh";
    const auto update = e2e::run("/bin/sh", {"sh", e2e::utf8(script)}, options);
    EXPECT_EQ(update.status, 0) << update.out << update.err;
    EXPECT_THAT(update.out, HasSubstr("Extracting Ostrel binaries to " + e2e::utf8(tmp / "Ostrel/bin") + "..."));
    EXPECT_THAT(update.out, HasSubstr("Binaries extracted successfully."));
    EXPECT_FALSE(fs::is_empty(tmp / "Ostrel/bin"));

    const auto again = e2e::run(script, {e2e::utf8(script), "-q"}, options);
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(again.out, "") << "options go to the manager";
    const auto usage = e2e::run(script, {e2e::utf8(script), "--no-such-option"}, options);
    EXPECT_EQ(usage.status, 2) << "the manager's status is the script's";
}

// A TMPDIR that cannot hold the installer's private directory is passed over with a warning;
// the installation goes on in the next place and leaves nothing there.
TEST(InstallPosix, AnUnusableTmpdirIsPassedOver) {
    e2e::TempDir tmp;
    write_text(tmp / "a-file", "not a directory");
    fs::create_directories(tmp / "temp");
    for (const std::string& tmpdir : {std::string(), e2e::utf8(tmp / "missing"), e2e::utf8(tmp / "a-file")}) {
        SCOPED_TRACE("TMPDIR=" + tmpdir);
        e2e::RunOptions options;
        options.env = {{"TMPDIR", tmpdir}, {"TEMP", e2e::utf8(tmp / "temp")}, {"TMP", std::nullopt}};
        const fs::path dest = tmp / "dest";
        const auto r = e2e::run(e2e::installer_exe(), {e2e::utf8(e2e::installer_exe()), e2e::utf8(dest)}, options);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(read_text(dest / "KELO_version.txt"), "1.0 demo");
        EXPECT_THAT(r.err, HasSubstr("Temporary files go to TEMP (" + e2e::utf8(tmp / "temp") + "): TMPDIR "));
        EXPECT_TRUE(fs::is_empty(tmp / "temp")) << "the private directory is removed";
        fs::remove_all(dest);
    }
}

}  // namespace

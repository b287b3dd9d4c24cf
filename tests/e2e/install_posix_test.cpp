// install-kelomanager on POSIX systems: what needs a user break or a shell.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::read_text;
using ::testing::Contains;
using ::testing::HasSubstr;

const fs::path KELOPACK = fs::path(KELO_BINARY_DIR) / "tools/kelopack/kelopack";

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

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
    const auto pack = e2e::run(KELOPACK, {e2e::utf8(KELOPACK), "installer", e2e::utf8(source)});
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

}  // namespace

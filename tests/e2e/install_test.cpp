// install-kelomanager run as a user would: the one-file installer the build packs, into
// directories of the test's own, then the installed manager; damaged installers; the plain
// program of a development build with its source-tree layout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Core/FileTools/file_times.hpp"
#include "e2e_support.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::joined;
using e2e::read_text;
using e2e::visible_lines;
using e2e::write_text;
using ::testing::HasSubstr;

// The packed installer, and what the build packed into it (the plain installer's source-tree
// layout).
const fs::path STAGED = e2e::binary_dir() / "installer" / "bin" / "_velkor";

// Every file below `dir`, relative, "/"-separated, sorted.
std::vector<std::string> files_below(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_directory()) names.push_back(e.path().lexically_relative(dir).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

const char* update_script() { return e2e::is_posix() ? "KELO_update.sh" : "KELO_update.cmd"; }
fs::path installed_manager(const fs::path& dest) { return e2e::with_exe_suffix(dest / "kelomanager"); }

// Each test has its own temporary directory for the installer to unpack into (TMPDIR on POSIX
// systems, TMP and TEMP on Windows), so that it can tell that nothing is left there.
class Install : public ::testing::Test {
protected:
    e2e::RunOptions options(std::optional<fs::path> cwd = std::nullopt) const {
        e2e::RunOptions o;
        const std::string tmp = e2e::utf8(tmp_ / "tmp");
        o.env = {{"TMPDIR", tmp},
                 {"TMP", tmp},
                 {"TEMP", tmp},
                 {"COLUMNS", "80"},
                 {"NO_COLOR", std::nullopt},
                 {"FORCE_COLOR", std::nullopt}};
        o.cwd = std::move(cwd);
        return o;
    }
    e2e::RunResult install(std::vector<std::string> args, const fs::path& installer = e2e::installer_exe(),
                           std::optional<fs::path> cwd = std::nullopt) const {
        args.insert(args.begin(), e2e::utf8(installer));
        return e2e::run(installer, args, options(std::move(cwd)));
    }
    bool nothing_left_in_tmp() const { return fs::is_empty(tmp_ / "tmp"); }

    void SetUp() override { fs::create_directories(tmp_ / "tmp"); }

    e2e::TempDir tmp_;
    const fs::path dest_ = tmp_ / "dest";
};

TEST_F(Install, HelpIsTheSingleCommandLayout) {
    const auto r = install({"--help"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string dest_default = e2e::is_posix() ? "/opt/Dare/Ostrel/updates" : "c:\\Dare\\Ostrel\\updates";
    EXPECT_EQ(r.out,
              "Usage: install-kelomanager [OPTIONS] [DEST_DIR]\n"
              "\n"
              "  Install kelomanager into DEST_DIR (default " +
                  dest_default +
                  ")\n"
                  "\n"
                  "Options:\n"
                  "  -v, --verbose / --no-verbose  Enable additional output.\n"
                  "  -q, --quiet / --no-quiet      Suppress output.\n"
                  "  -d, --debug / --no-debug      Show debug info.\n"
                  "  --logging-config FILE         Configure logging with FILE (YAML format).\n"
                  "\n"
                  "                                If not given, logging configuration file is\n"
                  "                                searched for in standard application data\n"
                  "                                directories or computed from command line\n"
                  "                                options: --debug, --verbose and --quiet. Use\n"
                  "                                --debug-logging-config option to see the\n"
                  "                                details.\n"
                  "  --log-file FILE               Set log file name to be used in logging\n"
                  "                                configuration filewith\n"
                  "                                `${CLI_LOG_FILENAME}`.\n"
                  "  --debug-logging-config        Show details of logging configuration.\n"
                  "  --help                        Show this message and exit.\n");
    EXPECT_TRUE(nothing_left_in_tmp()) << "help unpacks nothing";
}

// Install into an empty directory, then the installed manager extracts the product.
TEST_F(Install, InstallsAManagerThatExtracts) {
    const std::string dest = e2e::utf8(dest_);
    const auto r = install({dest});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const fs::path script = dest_ / update_script();
    EXPECT_EQ(joined(visible_lines(r.out)), "install-kelomanager " + dest +
                                                "\n"
                                                "    Installing kelomanager with Ostrel 1.0 demo in " +
                                                dest +
                                                "...\n"
                                                "    kelomanager with Ostrel 1.0 demo installed successfully.\n"
                                                "    Now you can run " +
                                                e2e::utf8(script) + ".\n");
    EXPECT_TRUE(nothing_left_in_tmp());

    // Everything the build packed but the installer's own manifest, and the version file.
    std::vector<std::string> listed = files_below(STAGED);
    listed.erase(std::find(listed.begin(), listed.end(), "manifest.json"));
    std::vector<std::string> expected = listed;
    expected.push_back("KELO_version.txt");
    // The installation's own log, where the installed manager logs (its shipped configuration).
    expected.push_back("logs/kelomanager.log");
    expected.push_back("logs/kelomanager.log.bz2");
    // One installation at a time, as one extraction at a time.
    expected.push_back(".kelomanager.lock");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_below(dest_), expected);
    EXPECT_EQ(read_text(dest_ / "KELO_version.txt"), "1.0 demo");
    for (const auto& name : listed) {
        SCOPED_TRACE(name);
        EXPECT_EQ(core::filetools::get_file_mtime_ns(dest_ / name), core::filetools::get_file_mtime_ns(STAGED / name))
            << "the installer's own modification times";
        EXPECT_EQ(fs::file_size(dest_ / name), fs::file_size(STAGED / name));
    }

    const fs::path product = tmp_ / "product";
    const auto manager = installed_manager(dest_);
    const auto extract = e2e::run(manager, {e2e::utf8(manager), "extract", e2e::utf8(product)}, options());
    EXPECT_EQ(extract.status, 0) << extract.out << extract.err;
    EXPECT_THAT(visible_lines(extract.out), ::testing::Contains("    Binaries extracted successfully."));
    EXPECT_FALSE(fs::is_empty(product));
}

TEST_F(Install, SecondInstallReplacesListedFilesAndLeavesOthers) {
    ASSERT_EQ(install({e2e::utf8(dest_)}).status, 0);
    const fs::path manifest = dest_ / ".kelomanager/_velkor/manifest.json";
    write_text(manifest, "damaged by hand");
    write_text(dest_ / "KELO_version.txt", "0.9");
    write_text(dest_ / "notes.txt", "the user's own");
    write_text(dest_ / "notes.kelo-partial", "the user's own, whatever its name");
    // What an installation killed while it copied left behind.
    const std::vector<fs::path> leftovers{dest_ / ".0123456789abcdef.kelo-partial",
                                          dest_ / ".kelomanager/_velkor/.fedcba9876543210.kelo-partial"};
    for (const auto& leftover : leftovers) write_text(leftover, "half a file");
    const auto r = install({e2e::utf8(dest_)});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const auto& leftover : leftovers) EXPECT_FALSE(fs::exists(leftover)) << e2e::utf8(leftover);
    EXPECT_EQ(read_text(dest_ / "notes.kelo-partial"), "the user's own, whatever its name");
    EXPECT_EQ(read_text(manifest), read_text(STAGED / ".kelomanager/_velkor/manifest.json"));
    EXPECT_EQ(read_text(dest_ / "KELO_version.txt"), "1.0 demo");
    EXPECT_EQ(read_text(dest_ / "notes.txt"), "the user's own");
    EXPECT_TRUE(nothing_left_in_tmp());
}

TEST_F(Install, RelativeDestinationStaysRelative) {
    fs::create_directories(tmp_ / "work");
    const std::string rel = e2e::utf8(fs::path("rel") / "dest");
    const auto r = install({rel}, e2e::installer_exe(), tmp_ / "work");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_THAT(visible_lines(r.out),
                ::testing::ElementsAre("install-kelomanager " + rel,
                                       "    Installing kelomanager with Ostrel 1.0 demo in " + rel + "...",
                                       "    kelomanager with Ostrel 1.0 demo installed successfully.",
                                       "    Now you can run " + e2e::utf8(fs::path(rel) / update_script()) + "."));
    EXPECT_EQ(read_text(tmp_ / "work/rel/dest/KELO_version.txt"), "1.0 demo");
}

TEST_F(Install, ExistingFileAsDestinationIsAUsageError) {
    write_text(tmp_ / "a-file", "");
    const auto r = install({e2e::utf8(tmp_ / "a-file")});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_THAT(r.out + r.err, HasSubstr("is a file"));
    EXPECT_TRUE(nothing_left_in_tmp());
}

// A file that was cut short or changed is refused with its name, before the destination is made.
// The installer damaged is packed here with a small stand-in for the manager beside the demo
// payload: half the size of the build's, and the same checks.
TEST_F(Install, DamagedInstallerFailsClearlyAndLeavesNothing) {
    const fs::path source = tmp_ / "small/bin/_velkor";
    write_text(source / "kelomanager", std::string(64 * 1024, 'k'));
    fs::create_directories(source / ".kelomanager/_velkor");
    fs::copy(e2e::demo_payload(), source / ".kelomanager/_velkor", fs::copy_options::recursive);
    const fs::path small = tmp_ / "small/install-kelomanager";
    const auto pack = e2e::run(e2e::with_exe_suffix(e2e::kelopack_exe()),
                               {e2e::utf8(e2e::kelopack_exe()), "installer", e2e::utf8(source), "--stub",
                                e2e::utf8(e2e::plain_installer_exe()), "--output", e2e::utf8(small)});
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    const std::string good = read_text(small);
    // The program stays whole (else the system would not start it); its payload is cut in half.
    const std::size_t payload_size = good.size() - static_cast<std::size_t>(fs::file_size(e2e::plain_installer_exe()));
    std::string flipped = good;
    flipped[good.size() - 4096] = static_cast<char>(flipped[good.size() - 4096] ^ 1);
    struct Case {
        const char* why;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - payload_size / 2), "carries no payload"},
        {"a byte changed", flipped, "does not match its digest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const fs::path copy = e2e::is_posix() ? tmp_ / "install-kelomanager" : tmp_ / "install-kelomanager.exe";
        write_text(copy, c.bytes);
        fs::permissions(copy, fs::perms::owner_exec, fs::perm_options::add);
        const auto r = install({e2e::utf8(dest_)}, copy);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_THAT(visible_lines(r.out), ::testing::Contains(HasSubstr(e2e::utf8(copy) + " is damaged: ")));
        EXPECT_THAT(r.out, HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(dest_)) << "nothing written to the destination";
        EXPECT_TRUE(nothing_left_in_tmp());
    }
}

TEST_F(Install, FailedInstallationLeavesNoTemporaryDirectory) {
    fs::create_directories(dest_ / "KELO_update.cmd" / "a directory in the way");
    const auto r = install({e2e::utf8(dest_)});
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_FALSE(fs::exists(dest_ / "KELO_version.txt"));
    EXPECT_TRUE(nothing_left_in_tmp());
}

// What a killed run left (its lock free) goes at the next start, even one that only shows help;
// a directory that a running installer holds stays.
TEST_F(Install, StartRemovesWhatAKilledRunLeft) {
    const fs::path stale = tmp_ / "tmp" / "install-kelomanager-AbC123";
    fs::create_directories(stale / "_velkor");
    write_text(stale / "_velkor" / "kelomanager", "left by a killed run");
    write_text(stale / ".kelo-in-use.lock", "");
    const auto r = install({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(nothing_left_in_tmp());
}

// A development build runs the plain program from the build's source-tree layout: bin/ beside it.
TEST_F(Install, PlainProgramUsesTheSourceTreeLayout) {
    const auto r = install({e2e::utf8(dest_)}, e2e::plain_installer_exe());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_text(dest_ / "KELO_version.txt"), "1.0 demo");
    EXPECT_EQ(read_text(dest_ / ".kelomanager/_velkor/manifest.json"),
              read_text(STAGED / ".kelomanager/_velkor/manifest.json"));
    EXPECT_TRUE(nothing_left_in_tmp());
}

}  // namespace

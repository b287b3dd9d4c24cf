// kelomanager extract, run as a user would, on the demo payload the build packs and on
// payloads the tests pack themselves (at xz preset 1: what they check does not depend on how hard
// the data is compressed, and the quickest preset packs the demo tree in a tenth of the time).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xxhash.h>

#include <lzma.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "Core/FileTools/lock_file.hpp"
#include "e2e_support.hpp"
#include "support/required_tool.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::joined;
using e2e::manifest_time_us;
using e2e::read_text;
using e2e::write_text;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// `std::system` returns 0 only when the command ran and exited with 0. The ASSERT returns from
// this helper only; the calling test goes on with the failure recorded.
void shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// The XXH64 digest as the manifest writes it: 16 lowercase hexadecimal digits.
std::string xxh64_hex(const std::string& data) {
    // 16 hexadecimal digits plus the terminating NUL. `%016llx` pads with zeros, so a digest of
    // 0xabc becomes `0000000000000abc`, which matches the manifest's fixed width. The seed is 0.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(XXH64(data.data(), data.size(), 0)));
    return text;
}

// Single quotes make the path one word for the POSIX shell commands built in the 7z test.
std::string quoted(const fs::path& path) { return "'" + e2e::utf8(path) + "'"; }

// One manifest entry, read from the manifest's fixed layout.
struct Entry {
    // Relative to the destination, with `/` separators as written in the manifest.
    std::string path;
    std::int64_t size = 0;
    std::string hash;
    // Kept as text; `manifest_time_us` turns it into microseconds when it is compared.
    std::string mtime;
};

// Collects an entry only where `size`, a 16-digit `hash` and `mtime` follow the name in that
// order. An entry laid out any other way is skipped without notice, which is why SetUp requires at
// least 100 matches.
std::vector<Entry> manifest_entries(const fs::path& manifest) {
    const std::string text = read_text(manifest);
    // Static, so the pattern is compiled once for all calls.
    static const std::regex entry(
        R"re("([^"]+)": \{\s*"size": (\d+),\s*"hash": "([0-9a-f]{16})",\s*"mtime": "([^"]+)"\s*\})re");
    std::vector<Entry> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
        out.push_back({(*it)[1], std::stoll((*it)[2]), (*it)[3], (*it)[4]});
    return out;
}

// Time and content compare together through the defaulted `==`. One comparison therefore shows
// whether a file was rewritten or given another time.
struct FileStamp {
    std::int64_t mtime_ns;
    std::string content;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Converts the file clock to the system clock and counts nanoseconds since the epoch. A manifest
// time in microseconds is compared as that count times 1000.
FileStamp stamp(const fs::path& path) {
    using namespace std::chrono;
    const auto t = file_clock::to_sys(fs::last_write_time(path));
    return {duration_cast<nanoseconds>(t.time_since_epoch()).count(), read_text(path)};
}

// The lines a user reads, without the progress bars.
std::vector<std::string> result_lines(const std::string& out) {
    std::vector<std::string> shown = e2e::visible_lines(out);
    // The progress lines are dropped because how many appear, and their text, depend on timing.
    std::erase_if(shown, [](const std::string& line) {
        return line.find("Getting file info...") != std::string::npos ||
               line.find("Decompressing...") != std::string::npos;
    });
    return shown;
}

/// A copy of the manager with a payload of its own beside it.
class Dist {
public:
    // The payload directory starts empty; each test fills it by packing or copying. The manager
    // copy is placed beside it, so the run uses this payload and not the build's.
    explicit Dist(const fs::path& root)
        : exe_(root / e2e::kelomanager_exe().filename()), velkor_(root / ".kelomanager/_velkor") {
        fs::create_directories(velkor_);
        fs::copy_file(e2e::kelomanager_exe(), exe_);
    }
    const fs::path& exe() const { return exe_; }
    const fs::path& velkor() const { return velkor_; }

private:
    fs::path exe_;
    fs::path velkor_;
};

class Extract : public ::testing::Test {
protected:
    // Fewer than 100 matches would mean the manifest's layout no longer fits `manifest_entries`.
    // The tests that check "every entry" would then pass on almost nothing.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(e2e::demo_payload() / "manifest.json")) << "the build packs the demo payload";
        entries_ = manifest_entries(e2e::demo_payload() / "manifest.json");
        ASSERT_GE(entries_.size(), 100u);
        dest_ = tmp_.path() / "dest";
        fs::create_directories(dest_);
    }

    // Options go before the subcommand, so `{"-q"}` gives `exe -q extract dest`. An empty
    // `dest_arg` means `dest_`, and `cwd` lets a relative destination such as `.` resolve against
    // a chosen directory.
    e2e::RunResult extract(const std::vector<std::string>& options = {}, const fs::path& exe = e2e::kelomanager_exe(),
                           const std::string& dest_arg = "", const std::optional<fs::path>& cwd = std::nullopt) {
        std::vector<std::string> args{e2e::utf8(exe)};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("extract");
        args.push_back(dest_arg.empty() ? e2e::utf8(dest_) : dest_arg);
        e2e::RunOptions run_options;
        run_options.cwd = cwd;
        return e2e::run(exe, args, run_options);
    }

    // Every file matches the manifest: content (that of the packed tree, and the manifest's
    // digest by the reference XXH64 library), size, and the time to the microsecond.
    void expect_matches_manifest(const std::vector<Entry>& entries) {
        for (const auto& e : entries) {
            const FileStamp s = stamp(dest_ / e.path);
            // The whole-second part and the fraction must both match. For example, `...00.123456`
            // must give a nanosecond count ending in 123456000.
            EXPECT_EQ(s.mtime_ns, manifest_time_us(e.mtime) * 1000) << e.path << " " << e.mtime;
            EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(dest_ / e.path)), e.size) << e.path;
            // EXPECT_TRUE on `==` reports only the path on a mismatch, rather than printing both
            // file contents.
            EXPECT_TRUE(s.content == read_text(e2e::demo_tree() / e.path)) << e.path;  // no diff of large texts
            EXPECT_EQ(xxh64_hex(s.content), e.hash) << e.path;
        }
    }

    e2e::TempDir tmp_;
    fs::path dest_;
    std::vector<Entry> entries_;
};

TEST_F(Extract, EmptyDirectoryThenSecondRun) {
    const auto first = extract();
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    // The sum of the manifest sizes appears in the count line. For example, 120 files totalling
    // 3000000 bytes print as `120 files (3000000 bytes) to be decompressed.`
    std::int64_t total = 0;
    for (const auto& e : entries_) total += e.size;
    const std::string dest = e2e::utf8(dest_);
    EXPECT_EQ(joined(result_lines(first.out)), "kelomanager extract " + dest +
                                                   "\n"
                                                   "    Extracting Ostrel binaries to " +
                                                   dest +
                                                   "...\n"
                                                   "        Checking existing files...\n"
                                                   "        " +
                                                   std::to_string(entries_.size()) + " files (" +
                                                   std::to_string(total) +
                                                   " bytes) to be decompressed.\n"
                                                   "        Checking existing files...\n"
                                                   "    Binaries extracted successfully.\n");
    expect_matches_manifest(entries_);

    // Every file now matches, so the second run prints one check line and reports that nothing had
    // to be extracted.
    const auto second = extract();
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_EQ(joined(result_lines(second.out)), "kelomanager extract " + dest +
                                                    "\n"
                                                    "    Extracting Ostrel binaries to " +
                                                    dest +
                                                    "...\n"
                                                    "        Checking existing files...\n"
                                                    "    Binaries already extracted.\n");
}

// A destination deeper than Windows' classic 260-character limit, with names outside ASCII, from
// both kinds of archive packed by the release tool.
TEST_F(Extract, LongNonAsciiDestinationFromTarXzAnd7z) {
    const std::string name =
        "\xc3\x9c"
        "bersicht-\xd0\xba\xd0\xb0\xd1\x82\xd0\xb0\xd0\xbb\xd0\xbe\xd0\xb3-"
        "\xe7\x9b\xae\xe5\xbd\x95-0123456789";  // Übersicht-каталог-目录-0123456789
    // Each step appends the 43-byte UTF-8 name plus a separator: 44 bytes per step on POSIX. The
    // loop stops at the first length above 300.
    fs::path deep = tmp_.path();
    while (deep.native().size() <= 300) deep /= e2e::path_from_utf8(name);
    for (const char* format : {"tar.xz", "7z"}) {
        SCOPED_TRACE(format);
        Dist dist(tmp_.path() / (std::string("dist-") + format));
        // Each format gets its own Dist, packed by the release tool from the demo tree at preset
        // 1.
        const auto pack = e2e::run(e2e::with_exe_suffix(e2e::kelopack_exe()),
                                   {e2e::utf8(e2e::kelopack_exe()), "archive", e2e::utf8(e2e::demo_tree()),
                                    e2e::utf8(dist.velkor()), "--format", format, "--preset", "1"});
        ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
        // The destination directory is not created beforehand, so the successful first run has to
        // create the whole deep path.
        dest_ = deep / format;
        const auto first = extract({}, dist.exe());
        ASSERT_EQ(first.status, 0) << first.out << first.err;
        EXPECT_THAT(result_lines(first.out), Contains("    Binaries extracted successfully."));
        EXPECT_THAT(result_lines(first.out), Contains("    Extracting Ostrel binaries to " + e2e::utf8(dest_) + "..."));
        const auto entries = manifest_entries(dist.velkor() / "manifest.json");
        // Only tar.xz is held to the manifest's sizes, digests and times. For 7z, only the content
        // is compared with the tree.
        if (std::string(format) == "tar.xz") {
            expect_matches_manifest(entries);
        } else {  // the 7z extractor takes no times from the manifest
            for (const auto& e : entries)
                EXPECT_TRUE(read_text(dest_ / e.path) == read_text(e2e::demo_tree() / e.path)) << e.path;
        }
        // A 7z payload is extracted whole every time, without checks.
        const auto second = extract({}, dist.exe());
        // For tar.xz, the second run finds every file in place. For 7z, it extracts again and
        // reports success.
        ASSERT_EQ(second.status, 0) << second.out << second.err;
        EXPECT_THAT(result_lines(second.out),
                    Contains(std::string(format) == "7z" ? "    Binaries extracted successfully."
                                                         : "    Binaries already extracted."));
    }
}

TEST_F(Extract, OnlyTheFileWithOtherContentIsReplaced) {
    ASSERT_EQ(extract().status, 0);
    // `changed` is the first entry over 100 bytes, and `touched` is the first other non-empty one.
    // Both are needed, so the ASSERT below stops the test if the manifest lacks either.
    const Entry* changed = nullptr;
    const Entry* touched = nullptr;
    for (const auto& e : entries_) {
        if (!changed && e.size > 100)
            changed = &e;
        else if (!touched && e.size > 0)
            touched = &e;
    }
    ASSERT_TRUE(changed && touched);
    std::string content = read_text(dest_ / changed->path);
    // Flipping the lowest bit of the middle byte keeps the size and changes the XXH64 digest.
    content[content.size() / 2] = static_cast<char>(content[content.size() / 2] ^ 1);  // same size, other digest
    write_text(dest_ / changed->path, content);
    // The content still matches the manifest and only the time differs. The count line below
    // expects just one file, so such a file is neither decompressed again nor given the manifest's
    // time back.
    fs::last_write_time(dest_ / touched->path, fs::file_time_type::clock::now());  // only the time differs
    std::map<std::string, FileStamp> before;
    for (const auto& e : entries_) before[e.path] = stamp(dest_ / e.path);

    const auto run = extract();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Only `changed` is counted, with its own size in bytes.
    EXPECT_THAT(result_lines(run.out),
                Contains("        1 files (" + std::to_string(changed->size) + " bytes) to be decompressed."));
    EXPECT_THAT(result_lines(run.out), Contains("    Binaries extracted successfully."));
    // Every file except `changed`, `touched` included, keeps both its time and its content from
    // the snapshot.
    for (const auto& e : entries_) {
        if (&e == changed)
            EXPECT_NE(stamp(dest_ / e.path).content, before[e.path].content) << "replaced";
        else
            EXPECT_EQ(stamp(dest_ / e.path), before[e.path]) << e.path << " untouched";
    }
    // `touched` is left out because its time was deliberately moved away from the manifest's.
    std::vector<Entry> rest;
    for (const auto& e : entries_)
        if (&e != touched) rest.push_back(e);
    expect_matches_manifest(rest);
}

TEST_F(Extract, DirectoryWhereAFileBelongsFails) {
    ASSERT_EQ(extract().status, 0);
    const Entry& victim = entries_[entries_.size() / 2];
    fs::remove(dest_ / victim.path);
    // A directory with an entry inside it now stands at the file's path. It must still be there
    // after the run (checked at the end).
    fs::create_directories(dest_ / victim.path / "inner");
    const auto run = extract();
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const auto lines = result_lines(run.out);
    // The singular form `1 file:` is followed by one indented line: the path, then the reason.
    const auto at = std::find(lines.begin(), lines.end(), "Failed to decompress: 1 file:");
    ASSERT_NE(at, lines.end()) << run.out;
    ASSERT_NE(at + 1, lines.end());
    EXPECT_THAT(at[1], ::testing::StartsWith("    " + victim.path + ": Cannot move the temporary file into place: "))
        << "the file, then why it failed";
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Binaries extracted successfully."))));
    EXPECT_TRUE(fs::is_directory(dest_ / victim.path));
}

// A record written to the terminal while a bar is live (the failed file's "Error extracting")
// clears the bar's line first and the bar is drawn again below it, instead of cutting into it.
TEST_F(Extract, OnATerminalARecordGoesAboveTheLiveBar) {
    KELO_REQUIRE_TOOL("script");
    ASSERT_EQ(extract().status, 0);
    const Entry& victim = entries_[entries_.size() / 2];
    fs::remove(dest_ / victim.path);
    fs::create_directories(dest_ / victim.path / "inner");
    e2e::RunOptions options;
    // The width is fixed at 80 columns. The other listed variables are removed, so the run does
    // not take them from the test's environment.
    options.env = {{"COLUMNS", "80"},
                   {"NO_COLOR", std::nullopt},
                   {"FORCE_COLOR", std::nullopt},
                   {"VQ_STDOUT_IS_TERMINAL", std::nullopt},
                   {"VQ_STDOUT_WIDTH", std::nullopt},
                   {"KELOMANAGER_QUIET", std::nullopt}};
    // -v: the record reaches the console whether or not the configured console level hides errors.
    const auto run = e2e::run_on_terminal(
        e2e::shell_quoted(e2e::utf8(e2e::kelomanager_exe())) + " -v extract " + e2e::shell_quoted(e2e::utf8(dest_)),
        options);
    EXPECT_EQ(run.status, 1) << run.out;
    // Colour codes are removed so the patterns below see only text and the erase sequences.
    static const std::regex sgr("\x1b\\[[0-9;]*m");
    const std::string shown = std::regex_replace(run.out, sgr, "");
    std::smatch record;
    // Group 1 is what stands before `Error extracting` on its line, group 2 is the rest of the
    // record up to the carriage return, and group 3 is the line that follows the CRLF.
    static const std::regex record_line("([^\\n]*)Error extracting ([^\\r]*)\\r\\n([^\\r]*)");
    ASSERT_TRUE(std::regex_search(shown, record, record_line)) << shown;
    // The bar text, then erase to end of line, carriage return and erase whole line. After that
    // only spaces may follow before the record, so the record is written on a cleared line.
    static const std::regex cleared_bar("Decompressing\\.\\.\\.[^\\r]*\x1b\\[K\r\x1b\\[2K *$");
    EXPECT_TRUE(std::regex_search(record[1].str(), cleared_bar)) << "the bar's line is cleared first: " << record[1];
    EXPECT_THAT(record[2].str(), HasSubstr(victim.path));
    EXPECT_TRUE(record[3].str().starts_with("        Decompressing...")) << "then the bar again: " << record[3];
}

TEST_F(Extract, TwentyOneFailuresShowNineteenAndACount) {
    std::vector<std::string> failing;
    // Every third entry until 21: indices 0, 3, …, 60, so the manifest needs at least 61 entries,
    // which SetUp's minimum of 100 guarantees.
    for (std::size_t i = 0; i < entries_.size() && failing.size() < 21; i += 3) {
        fs::create_directories(dest_ / entries_[i].path);
        failing.push_back(entries_[i].path);
    }
    const auto run = extract();
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const auto lines = result_lines(run.out);
    const auto at = std::find(lines.begin(), lines.end(), "Failed to decompress: 21 files:");
    ASSERT_NE(at, lines.end()) << run.out;
    // Needs the header plus 20 lines after it, so that `at[20]` is in range.
    ASSERT_GE(lines.end() - at, 21);
    // The list must follow the order of `failing`, which is the manifest's order. Only 19 are
    // named, and the 20th line counts the 2 left over.
    for (std::size_t i = 0; i < 19; ++i)
        EXPECT_THAT(at[static_cast<std::ptrdiff_t>(i) + 1], ::testing::StartsWith("    " + failing[i] + ": "));
    EXPECT_EQ(at[20], "    and 2 files more");
}

TEST_F(Extract, RelativeDotAndQuietMode) {
    // The destination is given as `.` with the working directory set to `dest_`. The first line
    // echoes `.` as typed; the second shows the absolute path.
    const auto run = extract({}, e2e::kelomanager_exe(), ".", dest_);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto lines = result_lines(run.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "kelomanager extract .");
    EXPECT_EQ(lines[1], "    Extracting Ostrel binaries to " + e2e::utf8(fs::absolute(dest_)) + "...");
    expect_matches_manifest(entries_);

    // The second run, with `-q`, starts from an empty destination. It prints nothing on standard
    // output yet writes every file.
    fs::remove_all(dest_);
    fs::create_directories(dest_);
    const auto quiet = extract({"-q"});
    ASSERT_EQ(quiet.status, 0) << quiet.out << quiet.err;
    EXPECT_EQ(quiet.out, "");
    expect_matches_manifest(entries_);
}

// A symbolic link at an entry's path points to a file outside the destination. That file must keep
// `keep`, and the entry must end up as a regular file.
TEST_F(Extract, LinksInTheDestinationAreReplacedNotFollowed) {
    const fs::path outside = tmp_.path() / "outside";
    fs::create_directories(outside);
    write_text(outside / "victim", "keep");
    const Entry& file = entries_.front();
    fs::create_directories((dest_ / file.path).parent_path());
    std::error_code no_links;
    // This overload of `create_symlink` reports failure through the error code and does not throw,
    // so the test can skip instead of erroring.
    fs::create_symlink(outside / "victim", dest_ / file.path, no_links);
    if (no_links) GTEST_SKIP() << "symbolic links cannot be made here (Windows without the privilege)";
    const auto run = extract();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(read_text(outside / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(dest_ / file.path));
    expect_matches_manifest(entries_);
}

// kelopack writes the manifest for a 7z payload. Its archive is then replaced by one the 7z tool
// makes from inside the tree, so member names are relative.
TEST_F(Extract, SevenZipArchiveMadeByThe7zTool) {
    KELO_REQUIRE_TOOL("7z");
    Dist dist(tmp_.path() / "dist");
    shell(quoted(e2e::kelopack_exe()) + " archive " + quoted(e2e::demo_tree()) + " " + quoted(dist.velkor()) +
          " --format 7z > /dev/null");
    fs::remove(dist.velkor() / "Ostrel.7z");
    shell("cd " + quoted(e2e::demo_tree()) + " && 7z a -bd -bso0 -bsp0 " + quoted(dist.velkor() / "Ostrel.7z") +
          " . > /dev/null");
    const auto run = extract({}, dist.exe());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto lines = result_lines(run.out);
    // A 7z payload skips the check step, so no `Checking existing files...` line may appear.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Checking existing files..."))));
    EXPECT_THAT(lines, Contains("    Binaries extracted successfully."));
    for (const auto& e : manifest_entries(dist.velkor() / "manifest.json"))
        EXPECT_EQ(read_text(dest_ / e.path), read_text(e2e::demo_tree() / e.path)) << e.path;
}

TEST_F(Extract, ArchiveTypeNullEndsAbnormallyAfterTheFirstLine) {
    Dist dist(tmp_.path() / "dist");
    // `overwrite_existing` lets the copy write into the directory Dist already created.
    fs::copy(e2e::demo_payload(), dist.velkor(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string manifest = read_text(dist.velkor() / "manifest.json");
    const std::string lzma = R"("archive_type": "lzma")";
    manifest.replace(manifest.find(lzma), lzma.size(), R"("archive_type": null)");
    write_text(dist.velkor() / "manifest.json", manifest);
    const auto run = extract({}, dist.exe());
    // Status 3, yet the second opening line must be printed. The run ends after it, before any
    // check, with nothing written.
    EXPECT_EQ(run.status, 3) << "an abnormal end: " << run.out << run.err;
    const auto lines = result_lines(run.out);
    ASSERT_GE(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[1], "    Extracting Ostrel binaries to " + e2e::utf8(dest_) + "...");
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Checking existing files..."))));
    EXPECT_TRUE(fs::is_empty(dest_));
}

TEST_F(Extract, ManifestPathLeavingTheDestinationIsRefusedBeforeWriting) {
    Dist dist(tmp_.path() / "dist");
    fs::copy(e2e::demo_payload(), dist.velkor(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string manifest = read_text(dist.velkor() / "manifest.json");
    // Only the last entry's name is changed; its size, digest and time stay.
    const std::string key = "\"" + entries_.back().path + "\"";
    manifest.replace(manifest.find(key), key.size(), "\"../escaped.dll\"");
    write_text(dist.velkor() / "manifest.json", manifest);
    const auto run = extract({}, dist.exe());
    EXPECT_EQ(run.status, 3) << "a manifest that does not match its form ends abnormally: " << run.out << run.err;
    // `dest_` is `tmp_/dest`, so `../escaped.dll` would land at `tmp_/escaped.dll`, which must not
    // exist.
    EXPECT_THAT(run.err, HasSubstr("the path RelPath('../escaped.dll') leaves its directory through '..'"));
    EXPECT_TRUE(fs::is_empty(dest_));
    EXPECT_FALSE(fs::exists(tmp_.path() / "escaped.dll"));
}

TEST_F(Extract, DamagedArchiveEndsInTheFailureList) {
    Dist dist(tmp_.path() / "dist");
    fs::copy(e2e::demo_payload(), dist.velkor(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path archive = dist.velkor() / "Ostrel.tar.xz";
    const std::string bytes = read_text(archive);
    // Keeping the first three quarters ends in the failure list (status 1), not an abnormal end.
    // No file ending in `.kelo-partial` may remain.
    write_text(archive, bytes.substr(0, bytes.size() * 3 / 4));
    const auto run = extract({}, dist.exe());
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_THAT(result_lines(run.out), Contains(HasSubstr("Failed to decompress: ")));
    EXPECT_THAT(result_lines(run.out), Not(Contains(HasSubstr("Binaries extracted successfully."))));
    for (const auto& entry : fs::recursive_directory_iterator(dest_))
        EXPECT_EQ(entry.path().filename().string().find(".kelo-partial"), std::string::npos) << entry.path();
}

// The names that are neither the manifest's file nor, when `before` has it, the file that
// was there before the run; and the temporary files left anywhere.
std::vector<std::string> wrong_or_temporary_files(const fs::path& dest, const std::vector<Entry>& entries,
                                                  const std::map<std::string, std::string>& before = {}) {
    std::vector<std::string> wrong;
    for (const auto& e : entries) {
        // A missing file is not counted here; the failure list accounts for it.
        if (!fs::exists(dest / e.path)) continue;
        const std::string content = read_text(dest / e.path);
        const auto old = before.find(e.path);
        // A file is wrong when its content is neither the tree's nor, if `before` lists it, the
        // content it had before the run.
        if (content != read_text(e2e::demo_tree() / e.path) && (old == before.end() || content != old->second))
            wrong.push_back(e.path);
    }
    // Every `.kelo-partial` file anywhere under `dest` is reported with its full path.
    for (const auto& entry : fs::recursive_directory_iterator(dest))
        if (e2e::utf8(entry.path().filename()).ends_with(".kelo-partial")) wrong.push_back(e2e::utf8(entry.path()));
    return wrong;
}

// A small file system of its own for the destination, unmounted before the test's directory goes.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const fs::path& dir) : dir_(dir) {
        fs::create_directories(dir_);
        // 1 << 20 is 1 MiB. `why_not_` empty means the mount worked, and only then does the
        // destructor unmount.
        why_not_ = e2e::mount_small_filesystem(dir_, 1 << 20);
    }
    ~SmallFileSystem() {
        if (why_not_.empty()) e2e::unmount(dir_);
    }
    const std::string& why_not() const { return why_not_; }

private:
    fs::path dir_;
    std::string why_not_;
};

// A full disk fails the files that do not fit, each with its reason, and never leaves a wrong
// file under a final name: a file that was there stays as it was, or is the manifest's. Empty
// and nearly full 1 MB file systems, for both kinds of archive (the payload is about 3 MB).
TEST_F(Extract, FullDiskNeverLeavesAWrongFileUnderAFinalName) {
    for (const char* format : {"tar.xz", "7z"}) {
        // Packed once per format, on the first pass, and reused for the prefilled pass.
        std::optional<Dist> dist;
        for (const bool prefilled : {false, true}) {
            SCOPED_TRACE(std::string(format) + (prefilled ? ", old files fill 600 KB" : ", empty"));
            dest_ = tmp_.path() / (std::string(format) + (prefilled ? "-old" : "-empty"));
            // Declared inside the loop, so each pass's file system is unmounted before the next
            // pass picks a new `dest_`.
            const SmallFileSystem small(dest_);
            KELO_REQUIRE(small.why_not().empty() ? "" : "no small file system to fill: " + small.why_not());
            if (!dist) {
                dist.emplace(tmp_.path() / (std::string("dist-") + format));
                const auto pack = e2e::run(e2e::with_exe_suffix(e2e::kelopack_exe()),
                                           {e2e::utf8(e2e::kelopack_exe()), "archive", e2e::utf8(e2e::demo_tree()),
                                            e2e::utf8(dist->velkor()), "--format", format, "--preset", "1"});
                ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
            }
            // Old versions of the files: the same size, other bytes, so every one is to be replaced.
            std::map<std::string, std::string> before;
            std::int64_t filled = 0;
            for (const auto& e : entries_) {
                // Entries are taken in manifest order and the loop stops at the first that would
                // pass 600 KiB (614400 bytes). For example, sizes 300000, 300000 and 20000 take
                // the first two (600000) and stop at the third (620000).
                if (!prefilled || filled + e.size > 600 * 1024) break;
                const std::string old(static_cast<std::size_t>(e.size), 'o');
                fs::create_directories((dest_ / e.path).parent_path());
                write_text(dest_ / e.path, old);
                // Reading the file back confirms that the old content fitted on the small file
                // system in full.
                ASSERT_EQ(read_text(dest_ / e.path), old);
                before[e.path] = old;
                filled += e.size;
            }
            const auto run = extract({}, dist->exe());
            EXPECT_EQ(run.status, 1) << run.out << run.err;
            const auto lines = result_lines(run.out);
            EXPECT_THAT(lines, Contains(HasSubstr("Failed to decompress: ")));
            EXPECT_THAT(lines, Not(Contains(HasSubstr("Binaries extracted successfully."))));
            // Passing `before` accepts an old file the run left as it was.
            EXPECT_THAT(wrong_or_temporary_files(dest_, entries_, before), ::testing::IsEmpty());
        }
    }
}

// Damage in the xz data loses only the files it touches: all that decoded before it and match
// the manifest stay, the rest are listed (status 1, never an abnormal end).
TEST_F(Extract, DamagedXzDataKeepsEveryFileDecodedBeforeIt) {
    const std::string bytes = read_text(e2e::demo_payload() / "Ostrel.tar.xz");
    std::string early_flip = bytes;
    // Flips four bits of the byte at offset 200 (XOR 0x55). The case list expects status 1 for
    // this archive.
    early_flip[200] = static_cast<char>(early_flip[200] ^ 0x55);
    struct Case {
        const char* why;
        std::string archive;
        int status;
    };
    // The xz stream footer is 12 bytes. Both the cut footer and the appended garbage are expected
    // to end with status 0 and every file matching.
    for (const Case& c :
         {Case{"the stream footer cut", bytes.substr(0, bytes.size() - 12), 0},
          Case{"garbage after the stream", bytes + "garbage", 0}, Case{"a byte flipped at the start", early_flip, 1}}) {
        SCOPED_TRACE(c.why);
        // The name combines status and size, giving each case its own directory: the original size
        // minus 12, plus 7, and the flipped archive as the only status-1 case.
        Dist dist(tmp_.path() / ("dist-" + std::to_string(c.status) + "-" + std::to_string(c.archive.size())));
        fs::copy(e2e::demo_payload(), dist.velkor(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        write_text(dist.velkor() / "Ostrel.tar.xz", c.archive);
        // Each case starts with no destination at all, so files from an earlier case cannot pass
        // for this one's.
        fs::remove_all(dest_);
        const auto run = extract({}, dist.exe());
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        const auto lines = result_lines(run.out);
        if (c.status == 0) {
            EXPECT_THAT(lines, Contains("    Binaries extracted successfully."));
            expect_matches_manifest(entries_);
        } else {
            EXPECT_THAT(lines, Contains(HasSubstr("Failed to decompress: ")));
            EXPECT_THAT(wrong_or_temporary_files(dest_, entries_), ::testing::IsEmpty());
        }
    }
}

// An archive that is slow to read through: a.txt, then an unlisted member of 4 GiB of zeros
// (256 concatenated xz streams of 16 MiB each, so it costs little to make), then z.txt.
std::string slow_archive(const std::string& a_txt, const std::string& z_txt) {
    // A ustar header: name at 0, mode 100, uid 108, gid 116, size 124, mtime 136, checksum 148,
    // type flag 156 (`0` for a regular file), magic `ustar` at 257 and version `00` at 263.
    const auto header = [](const std::string& name, std::uint64_t size) {
        std::string h(512, '\0');
        const auto put = [&](std::size_t at, const std::string& text) { h.replace(at, text.size(), text); };
        put(0, name);
        put(100, "0000644");
        put(108, "0000000");
        put(116, "0000000");
        char octal[13];
        // Eleven octal digits. For example, 11 bytes give `00000000013`, and the 4 GiB member
        // gives `40000000000`.
        std::snprintf(octal, sizeof octal, "%011llo", static_cast<unsigned long long>(size));
        put(124, octal);
        put(136, "14000000000");
        // The checksum field counts as eight spaces while the bytes are summed. The sum is then
        // written as six octal digits and a NUL, leaving the eighth byte a space.
        put(148, "        ");
        h[156] = '0';
        put(257, "ustar");
        put(263, "00");
        unsigned sum = 0;
        for (const char ch : h) sum += static_cast<unsigned char>(ch);
        std::snprintf(octal, sizeof octal, "%06o", sum);
        put(148, octal);
        return h;
    };
    // Pads to a multiple of 512: 11 bytes get 501 zeros, and 512 bytes get none because of the
    // outer `% 512`.
    const auto padded = [](std::string data) { return data.append((512 - data.size() % 512) % 512, '\0'); };
    const auto xz = [](const std::string& data) {
        std::string out(lzma_stream_buffer_bound(data.size()), '\0');
        std::size_t written = 0;
        // Preset 0 with a CRC32 check, encoded as one whole xz stream in a buffer sized by
        // `lzma_stream_buffer_bound`.
        const lzma_ret r =
            lzma_easy_buffer_encode(0, LZMA_CHECK_CRC32, nullptr, reinterpret_cast<const std::uint8_t*>(data.data()),
                                    data.size(), reinterpret_cast<std::uint8_t*>(out.data()), &written, out.size());
        EXPECT_EQ(r, LZMA_OK);
        out.resize(written);
        return out;
    };
    // 256 × 16 MiB is 4 GiB. The first stream ends with the zeros member's header, so its data is
    // the 256 identical streams, compressed once and appended.
    constexpr std::uint64_t chunk = 16 << 20;
    constexpr int chunks = 256;
    std::string archive = xz(header("a.txt", a_txt.size()) + padded(a_txt) + header("zeros.bin", chunk * chunks));
    const std::string zeros = xz(std::string(chunk, '\0'));
    for (int i = 0; i < chunks; ++i) archive += zeros;
    // The last stream holds z.txt and 1024 zero bytes, the two empty blocks that end a tar
    // archive.
    archive += xz(header("z.txt", z_txt.size()) + padded(z_txt) + std::string(1024, '\0'));
    return archive;
}

// Ctrl+C while the archive is being read ends the run at once with "User break" and status 1,
// leaving no temporary file; the next run completes.
TEST_F(Extract, CtrlCDuringDecompressionEndsTheRunAndTheNextCompletes) {
    if (!e2e::Background::supported()) GTEST_SKIP() << "a test cannot send Ctrl+C to a program here (Windows)";
    const fs::path tree = tmp_.path() / "tree";
    fs::create_directories(tree);
    write_text(tree / "a.txt", "first file\n");
    write_text(tree / "z.txt", "last file\n");
    Dist dist(tmp_.path() / "dist");
    // Packing a real tree gives a manifest listing only a.txt and z.txt. The slow archive then
    // replaces the packed one, with the same two texts.
    const auto pack = e2e::run(
        e2e::with_exe_suffix(e2e::kelopack_exe()),
        {e2e::utf8(e2e::kelopack_exe()), "archive", e2e::utf8(tree), e2e::utf8(dist.velkor()), "--preset", "1"});
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    const fs::path archive = dist.velkor() / "Ostrel.tar.xz";
    const std::string packed = read_text(archive);
    write_text(archive, slow_archive("first file\n", "last file\n"));

    e2e::Background first(dist.exe(), {e2e::utf8(dist.exe()), "extract", e2e::utf8(dest_)});
    // Waiting for the count line lets the interrupt arrive after the checks, while the archive is
    // being read.
    ASSERT_TRUE(first.wait_for_output("to be decompressed."));
    first.interrupt();
    const auto interrupted = first.wait();
    EXPECT_EQ(interrupted.status, 1) << interrupted.out << interrupted.err;
    EXPECT_THAT(result_lines(interrupted.out), Contains("User break"));
    // z.txt comes after the 4 GiB member, so its absence shows the run stopped partway through
    // reading.
    EXPECT_FALSE(fs::exists(dest_ / "z.txt")) << "the run ended before the end of the archive";
    // With no entries given, only leftover `.kelo-partial` files are looked for.
    EXPECT_THAT(wrong_or_temporary_files(dest_, {}), ::testing::IsEmpty());

    // The packed archive is restored so the next run finishes quickly and writes both files.
    write_text(archive, packed);
    const auto next = extract({}, dist.exe());
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_EQ(read_text(dest_ / "a.txt"), "first file\n");
    EXPECT_EQ(read_text(dest_ / "z.txt"), "last file\n");
}

// A run waits while another holds the destination, answers Ctrl+C while it waits, and goes on
// once the other run is done. The test takes the lock as another run would.
TEST_F(Extract, SecondRunWaitsForTheDestinationAndAnswersCtrlCMeanwhile) {
    if (!e2e::Background::supported()) GTEST_SKIP() << "a test cannot send Ctrl+C to a program here (Windows)";
    // The test holds `.kelomanager.lock` in the destination as another run would.
    auto other_run = core::filetools::LockFile::try_lock(dest_ / ".kelomanager.lock");
    ASSERT_TRUE(other_run.has_value());
    const std::vector<std::string> args{e2e::utf8(e2e::kelomanager_exe()), "extract", e2e::utf8(dest_)};
    const std::string waiting = "Waiting for another run that is extracting to " + e2e::utf8(dest_) + "...";
    {
        // The first run is interrupted while it waits and must end with status 1 and `User break`,
        // before any check.
        e2e::Background given_up(e2e::kelomanager_exe(), args);
        ASSERT_TRUE(given_up.wait_for_output(waiting));
        given_up.interrupt();
        const auto r = given_up.wait();
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_THAT(result_lines(r.out), Contains("User break"));
        EXPECT_THAT(result_lines(r.out), Not(Contains(HasSubstr("Checking existing files..."))));
    }
    e2e::Background patient(e2e::kelomanager_exe(), args);
    ASSERT_TRUE(patient.wait_for_output(waiting));
    // Destroys the held lock, as another run ending would; the waiting run must then finish and
    // write every file.
    other_run.reset();
    const auto r = patient.wait();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_THAT(result_lines(r.out), Contains("    Binaries extracted successfully."));
    expect_matches_manifest(entries_);
}

}  // namespace

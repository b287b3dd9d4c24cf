// kelomanager extract, run as a user would, on the demo payload the build packs and on
// payloads the tests pack themselves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

const fs::path BINARY_DIR = KELO_BINARY_DIR;
const fs::path KELOPACK = BINARY_DIR / "tools/kelopack/kelopack";
const fs::path DEMO_TREE = BINARY_DIR / "tools/kelopack/demo-tree";

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// Whether a command-line tool answers `probe` with success (the checking tools are missing on Windows).
bool tool_available(const std::string& probe) {
    const fs::path sink = fs::temp_directory_path() / "kelo-e2e-tool-probe";
    const bool found = std::system((probe + " > \"" + e2e::utf8(sink) + "\" 2>&1").c_str()) == 0;
    std::error_code ec;
    fs::remove(sink, ec);
    return found;
}

std::string quoted(const fs::path& path) { return "'" + e2e::utf8(path) + "'"; }

// One manifest entry, read from the manifest's fixed layout.
struct Entry {
    std::string path;
    std::int64_t size = 0;
    std::string hash;
    std::string mtime;
};

std::vector<Entry> manifest_entries(const fs::path& manifest) {
    const std::string text = read_text(manifest);
    static const std::regex entry(
        R"re("([^"]+)": \{\s*"size": (\d+),\s*"hash": "([0-9a-f]{16})",\s*"mtime": "([^"]+)"\s*\})re");
    std::vector<Entry> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
        out.push_back({(*it)[1], std::stoll((*it)[2]), (*it)[3], (*it)[4]});
    return out;
}

// Microseconds since the epoch of a manifest time "YYYY-MM-DD HH:MM:SS[.ffffff]+HH:MM".
std::int64_t manifest_time_us(const std::string& text) {
    static const std::regex form(R"((\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)(?:\.(\d{6}))?([+-])(\d\d):(\d\d))");
    std::smatch m;
    EXPECT_TRUE(std::regex_match(text, m, form)) << text;
    using namespace std::chrono;
    const sys_days day = year(std::stoi(m[1])) / std::stoi(m[2]) / std::stoi(m[3]);
    std::int64_t s = duration_cast<seconds>(day.time_since_epoch()).count() + std::stoi(m[4]) * 3600 +
                     std::stoi(m[5]) * 60 + std::stoi(m[6]);
    const int offset = (std::stoi(m[9]) * 3600 + std::stoi(m[10]) * 60) * (m[8] == "-" ? -1 : 1);
    return (s - offset) * 1000000 + (m[7].matched ? std::stoi(m[7]) : 0);
}

struct FileStamp {
    std::int64_t mtime_ns;
    std::string content;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp stamp(const fs::path& path) {
    using namespace std::chrono;
    const auto t = file_clock::to_sys(fs::last_write_time(path));
    return {duration_cast<nanoseconds>(t.time_since_epoch()).count(), read_text(path)};
}

// The lines a user reads: colours removed, progress bars left out.
std::vector<std::string> visible_lines(const std::string& out) {
    static const std::regex sgr("\x1b\\[[0-9;]*[A-Za-z]");
    std::vector<std::string> lines;
    for (auto& line : e2e::lines(std::regex_replace(out, sgr, ""))) {
        const auto cr = line.rfind('\r');
        if (cr != std::string::npos) line = line.substr(cr + 1);
        if (line.find("Getting file info...") != std::string::npos ||
            line.find("Decompressing...") != std::string::npos)
            continue;
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        lines.push_back(line);
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

/// A copy of the manager with a payload of its own beside it.
class Dist {
public:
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
    void SetUp() override {
        ASSERT_TRUE(fs::exists(DEMO_PAYLOAD / "manifest.json")) << "the build packs the demo payload";
        entries_ = manifest_entries(DEMO_PAYLOAD / "manifest.json");
        ASSERT_GE(entries_.size(), 100u);
        dest_ = tmp_.path() / "dest";
        fs::create_directories(dest_);
    }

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

    // Every file matches the manifest: content (that of the packed tree, and its digest by
    // xxhsum where that tool is installed), size, and the time to the microsecond.
    void expect_matches_manifest(const std::vector<Entry>& entries) {
        std::string sums;
        for (const auto& e : entries) {
            sums += e.hash + "  " + e.path + "\n";
            const FileStamp s = stamp(dest_ / e.path);
            EXPECT_EQ(s.mtime_ns, manifest_time_us(e.mtime) * 1000) << e.path << " " << e.mtime;
            EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(dest_ / e.path)), e.size) << e.path;
            EXPECT_TRUE(s.content == read_text(DEMO_TREE / e.path)) << e.path;  // no diff of large texts
        }
        if (!tool_available("xxhsum --version")) return;
        write_text(tmp_.path() / "sums.xxh64", sums);
        shell("cd " + quoted(dest_) + " && xxhsum -H1 -q -c " + quoted(tmp_.path() / "sums.xxh64") + " 2>&1");
    }

    const fs::path DEMO_PAYLOAD = e2e::kelomanager_exe().parent_path() / ".kelomanager/_velkor";
    e2e::TempDir tmp_;
    fs::path dest_;
    std::vector<Entry> entries_;
};

TEST_F(Extract, EmptyDirectoryThenSecondRun) {
    const auto first = extract();
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    std::int64_t total = 0;
    for (const auto& e : entries_) total += e.size;
    const std::string dest = e2e::utf8(dest_);
    EXPECT_EQ(joined(visible_lines(first.out)), "kelomanager extract " + dest +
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

    const auto second = extract();
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_EQ(joined(visible_lines(second.out)), "kelomanager extract " + dest +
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
    fs::path deep = tmp_.path();
    while (deep.native().size() <= 300) deep /= e2e::path_from_utf8(name);
    for (const char* format : {"tar.xz", "7z"}) {
        SCOPED_TRACE(format);
        Dist dist(tmp_.path() / (std::string("dist-") + format));
        const auto pack = e2e::run(
            e2e::with_exe_suffix(KELOPACK),
            {e2e::utf8(KELOPACK), "archive", e2e::utf8(DEMO_TREE), e2e::utf8(dist.velkor()), "--format", format});
        ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
        dest_ = deep / format;
        const auto first = extract({}, dist.exe());
        ASSERT_EQ(first.status, 0) << first.out << first.err;
        EXPECT_THAT(visible_lines(first.out), Contains("    Binaries extracted successfully."));
        EXPECT_THAT(visible_lines(first.out),
                    Contains("    Extracting Ostrel binaries to " + e2e::utf8(dest_) + "..."));
        const auto entries = manifest_entries(dist.velkor() / "manifest.json");
        if (std::string(format) == "tar.xz") {
            expect_matches_manifest(entries);
        } else {  // the 7z extractor takes no times from the manifest
            for (const auto& e : entries)
                EXPECT_TRUE(read_text(dest_ / e.path) == read_text(DEMO_TREE / e.path)) << e.path;
        }
        // A 7z payload is extracted whole every time, without checks.
        const auto second = extract({}, dist.exe());
        ASSERT_EQ(second.status, 0) << second.out << second.err;
        EXPECT_THAT(visible_lines(second.out),
                    Contains(std::string(format) == "7z" ? "    Binaries extracted successfully."
                                                         : "    Binaries already extracted."));
    }
}

TEST_F(Extract, OnlyTheFileWithOtherContentIsReplaced) {
    ASSERT_EQ(extract().status, 0);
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
    content[content.size() / 2] = static_cast<char>(content[content.size() / 2] ^ 1);  // same size, other digest
    write_text(dest_ / changed->path, content);
    fs::last_write_time(dest_ / touched->path, fs::file_time_type::clock::now());  // only the time differs
    std::map<std::string, FileStamp> before;
    for (const auto& e : entries_) before[e.path] = stamp(dest_ / e.path);

    const auto run = extract();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_THAT(visible_lines(run.out),
                Contains("        1 files (" + std::to_string(changed->size) + " bytes) to be decompressed."));
    EXPECT_THAT(visible_lines(run.out), Contains("    Binaries extracted successfully."));
    for (const auto& e : entries_) {
        if (&e == changed)
            EXPECT_NE(stamp(dest_ / e.path).content, before[e.path].content) << "replaced";
        else
            EXPECT_EQ(stamp(dest_ / e.path), before[e.path]) << e.path << " untouched";
    }
    std::vector<Entry> rest;
    for (const auto& e : entries_)
        if (&e != touched) rest.push_back(e);
    expect_matches_manifest(rest);
}

TEST_F(Extract, DirectoryWhereAFileBelongsFails) {
    ASSERT_EQ(extract().status, 0);
    const Entry& victim = entries_[entries_.size() / 2];
    fs::remove(dest_ / victim.path);
    fs::create_directories(dest_ / victim.path / "inner");
    const auto run = extract();
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const auto lines = visible_lines(run.out);
    const auto at = std::find(lines.begin(), lines.end(), "Failed to decompress: 1 file:");
    ASSERT_NE(at, lines.end()) << run.out;
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(at[1], "    " + victim.path);
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Binaries extracted successfully."))));
    EXPECT_TRUE(fs::is_directory(dest_ / victim.path));
}

TEST_F(Extract, TwentyOneFailuresShowNineteenAndACount) {
    std::vector<std::string> failing;
    for (std::size_t i = 0; i < entries_.size() && failing.size() < 21; i += 3) {
        fs::create_directories(dest_ / entries_[i].path);
        failing.push_back(entries_[i].path);
    }
    const auto run = extract();
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const auto lines = visible_lines(run.out);
    const auto at = std::find(lines.begin(), lines.end(), "Failed to decompress: 21 files:");
    ASSERT_NE(at, lines.end()) << run.out;
    ASSERT_GE(lines.end() - at, 21);
    for (int i = 0; i < 19; ++i) EXPECT_EQ(at[1 + i], "    " + failing[i]);
    EXPECT_EQ(at[20], "    and 2 files more");
}

TEST_F(Extract, RelativeDotAndQuietMode) {
    const auto run = extract({}, e2e::kelomanager_exe(), ".", dest_);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto lines = visible_lines(run.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "kelomanager extract .");
    EXPECT_EQ(lines[1], "    Extracting Ostrel binaries to " + e2e::utf8(fs::absolute(dest_)) + "...");
    expect_matches_manifest(entries_);

    fs::remove_all(dest_);
    fs::create_directories(dest_);
    const auto quiet = extract({"-q"});
    ASSERT_EQ(quiet.status, 0) << quiet.out << quiet.err;
    EXPECT_EQ(quiet.out, "");
    expect_matches_manifest(entries_);
}

TEST_F(Extract, LinksInTheDestinationAreReplacedNotFollowed) {
    const fs::path outside = tmp_.path() / "outside";
    fs::create_directories(outside);
    write_text(outside / "victim", "keep");
    const Entry& file = entries_.front();
    fs::create_directories((dest_ / file.path).parent_path());
    std::error_code no_links;
    fs::create_symlink(outside / "victim", dest_ / file.path, no_links);
    if (no_links) GTEST_SKIP() << "symbolic links cannot be made here (Windows without the privilege)";
    const auto run = extract();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(read_text(outside / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(dest_ / file.path));
    expect_matches_manifest(entries_);
}

TEST_F(Extract, SevenZipArchiveMadeByThe7zTool) {
    if (!tool_available("7z i")) GTEST_SKIP() << "the 7z tool is missing (Windows)";
    Dist dist(tmp_.path() / "dist");
    shell(quoted(KELOPACK) + " archive " + quoted(DEMO_TREE) + " " + quoted(dist.velkor()) +
          " --format 7z > /dev/null");
    fs::remove(dist.velkor() / "Ostrel.7z");
    shell("cd " + quoted(DEMO_TREE) + " && 7z a -bd -bso0 -bsp0 " + quoted(dist.velkor() / "Ostrel.7z") +
          " . > /dev/null");
    const auto run = extract({}, dist.exe());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto lines = visible_lines(run.out);
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Checking existing files..."))));
    EXPECT_THAT(lines, Contains("    Binaries extracted successfully."));
    for (const auto& e : manifest_entries(dist.velkor() / "manifest.json"))
        EXPECT_EQ(read_text(dest_ / e.path), read_text(DEMO_TREE / e.path)) << e.path;
}

TEST_F(Extract, ArchiveTypeNullEndsAbnormallyAfterTheFirstLine) {
    Dist dist(tmp_.path() / "dist");
    fs::copy(DEMO_PAYLOAD, dist.velkor(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string manifest = read_text(dist.velkor() / "manifest.json");
    const std::string lzma = R"("archive_type": "lzma")";
    manifest.replace(manifest.find(lzma), lzma.size(), R"("archive_type": null)");
    write_text(dist.velkor() / "manifest.json", manifest);
    const auto run = extract({}, dist.exe());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.status, 1);
    EXPECT_NE(run.status, 2);
    const auto lines = visible_lines(run.out);
    ASSERT_GE(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[1], "    Extracting Ostrel binaries to " + e2e::utf8(dest_) + "...");
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Checking existing files..."))));
    EXPECT_TRUE(fs::is_empty(dest_));
}

TEST_F(Extract, ManifestPathLeavingTheDestinationIsRefusedBeforeWriting) {
    Dist dist(tmp_.path() / "dist");
    fs::copy(DEMO_PAYLOAD, dist.velkor(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string manifest = read_text(dist.velkor() / "manifest.json");
    const std::string key = "\"" + entries_.back().path + "\"";
    manifest.replace(manifest.find(key), key.size(), "\"../escaped.dll\"");
    write_text(dist.velkor() / "manifest.json", manifest);
    const auto run = extract({}, dist.exe());
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.out + run.err, HasSubstr("leaves its directory through '..'"));
    EXPECT_TRUE(fs::is_empty(dest_));
    EXPECT_FALSE(fs::exists(tmp_.path() / "escaped.dll"));
}

TEST_F(Extract, DamagedArchiveEndsInTheFailureList) {
    Dist dist(tmp_.path() / "dist");
    fs::copy(DEMO_PAYLOAD, dist.velkor(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path archive = dist.velkor() / "Ostrel.tar.xz";
    const std::string bytes = read_text(archive);
    write_text(archive, bytes.substr(0, bytes.size() * 3 / 4));
    const auto run = extract({}, dist.exe());
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_THAT(visible_lines(run.out), Contains(HasSubstr("Failed to decompress: ")));
    EXPECT_THAT(visible_lines(run.out), Not(Contains(HasSubstr("Binaries extracted successfully."))));
    for (const auto& entry : fs::recursive_directory_iterator(dest_))
        EXPECT_EQ(entry.path().filename().string().find(".kelo-partial"), std::string::npos) << entry.path();
}

}  // namespace

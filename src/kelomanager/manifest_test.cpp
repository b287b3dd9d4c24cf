/*
 * Tests the manifest records end to end. It covers reading and writing the JSON text, the rules
 * for paths, sizes and date-times, and the agreement of the plain and general readers. It also
 * covers manifest files and the parsing of application versions. ARCHIVE_MANIFEST_TEXT is exactly
 * the text to_json writes for its record, and dt builds DateTime values. manifest_with and entry
 * assemble an archive manifest around a chosen archive file and binaries text. Errors are checked
 * by parts of their message, since one reading reports all its problems in one message.
 */
#include "kelomanager/manifest.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Core/FileTools/path_text.hpp"
#include "Platform/Json/json_reader.hpp"
#include "kelomanager/archive_test_support.hpp"
#include "kelomanager/manifest_plain_reader.hpp"
#include "support/temp_dir.hpp"

namespace kelomanager {
namespace {

using core::filetools::RelPath;
using platform::DateTime;
using platform::Value;
using ::testing::HasSubstr;

// Written in the exact layout to_json produces: indented by four spaces, keys in field order, no
// final newline. The two mtimes show a fraction that is written when not zero and left out when
// zero.
const char* const ARCHIVE_MANIFEST_TEXT = R"({
    "app_name": "Ostrel",
    "app_version": {
        "major": 3,
        "minor": 1,
        "patch": "b2"
    },
    "archive_file": "Ostrel.tar.xz",
    "archive_type": "lzma",
    "binaries": {
        "bin/ostrel.exe": {
            "size": 1234,
            "hash": "0123456789abcdef",
            "mtime": "2024-11-05 13:45:12.123456+01:00"
        },
        "lib/a.dll": {
            "size": 0,
            "hash": "ef46db3751d8e999",
            "mtime": "2024-11-05 13:45:12+01:00"
        }
    }
})";

// The arguments are year, month, day, hour, minute, second, microsecond, and the UTC offset in
// seconds, where nullopt gives a naive time. For example, +01:00 is 3600.
DateTime dt(int y, int mo, int d, int h, int mi, int s, int us, std::optional<int> offset) {
    DateTime t;
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s, t.microsecond = us;
    t.utc_offset_seconds = offset;
    return t;
}

TEST(Manifest, ArchiveManifestReadsAndWritesBackTheSameText) {
    // Reading and then writing must give back the identical text, which fixes both the field order
    // and the date-time format.
    const auto manifest = from_json<ArchiveManifest>(ARCHIVE_MANIFEST_TEXT);
    EXPECT_EQ(manifest.app_name, "Ostrel");
    // full() joins major.minor and a non-empty patch with a space: "3.1 b2".
    EXPECT_EQ(manifest.app_version.full(), "3.1 b2");
    EXPECT_EQ(manifest.archive_file.str(), "Ostrel.tar.xz");
    EXPECT_EQ(manifest.archive_type, ArchiveType::Lzma);
    ASSERT_EQ(manifest.binaries.size(), 2u);
    // The binaries keep the order of the text, so index 0 is the first key.
    const auto [first_path, first] = manifest.binaries[0];
    EXPECT_EQ(first_path, "bin/ostrel.exe");
    EXPECT_EQ(first, (FileInfo{1234, "0123456789abcdef", dt(2024, 11, 5, 13, 45, 12, 123456, 3600)}));
    EXPECT_EQ(to_json(manifest), ARCHIVE_MANIFEST_TEXT);
}

TEST(Manifest, InstallerManifestRoundTripWithNullPatchAndNonAsciiName) {
    InstallerManifest manifest;
    manifest.parent_app = "Ostr\xc3\xa9l \xf0\x9f\x98\x80";
    manifest.app_version = {2, 0, std::nullopt};
    manifest.binaries.insert_or_assign(RelPath("kelomanager.exe"),
                                       {7, "44bc2cf5ad770999", dt(2001, 9, 9, 1, 46, 40, 0, 0)});
    const std::string text = to_json(manifest);
    EXPECT_THAT(text, HasSubstr(R"("parent_app": "Ostr\u00e9l \ud83d\ude00")"));
    EXPECT_THAT(text, HasSubstr(R"("patch": null)"));
    EXPECT_THAT(text, HasSubstr(R"("mtime": "2001-09-09 01:46:40+00:00")"));
    // The text ends at the closing brace, without a newline.
    EXPECT_NE(text.back(), '\n');
    for (const char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    // Reading the text back gives an equal record, the null patch and the zero offset included.
    EXPECT_EQ(from_json<InstallerManifest>(text), manifest);
}

TEST(Manifest, BackslashKeysAreTheSamePathAndLastDuplicateWins) {
    const auto manifest =
        from_json<ArchiveManifest>(R"({"app_name": "x", "app_version": {"major": 1, "minor": 0, "patch": ""},
        "archive_file": "a\\b.tar.xz", "archive_type": null,
        "binaries": {"dir\\f.dll": {"size": 1, "hash": "a", "mtime": "2024-01-01T00:00:00"},
                     "g": {"size": 2, "hash": "b", "mtime": "2024-01-01T00:00:00"},
                     "dir/f.dll": {"size": 3, "hash": "c", "mtime": "2024-01-01T00:00:00"}}})");
    EXPECT_EQ(manifest.archive_type, std::nullopt);
    EXPECT_EQ(manifest.archive_file.str(), "a/b.tar.xz");
    EXPECT_EQ(manifest.app_version.full(), "1.0");
    ASSERT_EQ(manifest.binaries.size(), 2u);
    // Of the two spellings of dir/f.dll, the first keeps its position in the order and the last
    // provides the info.
    EXPECT_EQ(manifest.binaries[0].path, "dir/f.dll") << "keeps its first place";
    EXPECT_EQ(manifest.binaries[0].info.size, 3);
    EXPECT_THAT(to_json(manifest), HasSubstr(R"("dir/f.dll": {)"));
}

TEST(Manifest, EveryMismatchIsReportedTogetherNamingTheRecord) {
    const char* text = R"({"app_name": 5, "app_version": {"major": 1, "patch": null, "extra": 1},
        "archive_file": "a.tar.xz", "archive_type": "zip", "surplus": true,
        "binaries": {"ok": {"size": 1, "hash": "a", "mtime": "2024-01-01 00:00:00", "mode": 644},
                     "C:/abs": {"size": 1, "hash": "a", "mtime": "2024-01-01 00:00:00"},
                     "a/../../up": {"size": "1", "hash": "a", "mtime": 17}}})";
    try {
        (void)from_json<ArchiveManifest>(text);
        FAIL() << "accepted";
    } catch (const ManifestError& e) {
        const std::string m = e.what();
        // Ten problems from one text show that reading goes on after each mismatch, even inside an
        // entry whose path was already refused.
        EXPECT_THAT(m, HasSubstr("ArchiveManifest does not match its JSON form (10 problems):"));
        for (const char* part :
             {"unknown key 'surplus'", "app_name: expected str, got int (=5)", "app_version: missing key 'minor'",
              "app_version: unknown key 'extra'", "archive_type: expected 'lzma', '7zip' or null, got 'zip'",
              "binaries['ok']: unknown key 'mode'", "binaries['C:/abs']: WindowsPath('C:/abs') is not a relative path",
              "binaries['a/../../up']: the path RelPath('a/../../up') leaves its directory through '..'",
              "binaries['a/../../up'].size: expected int, got str (='1')",
              "binaries['a/../../up'].mtime: Cannot parse int (=17) as datetime"})
            EXPECT_THAT(m, HasSubstr(part));
    }
    // Only a value of the wrong shape is a ManifestError; a text that cannot be parsed keeps the
    // parser's ParseError.
    EXPECT_THROW((void)from_json<ArchiveManifest>("[1]"), ManifestError);
    EXPECT_THROW((void)from_json<InstallerManifest>("{"), platform::json::ParseError);
}

// A manifest with the given archive file and the given text of the "binaries" object.
std::string manifest_with(const std::string& archive_file, const std::string& binaries) {
    return R"({"app_name": "x", "app_version": {"major": 1, "minor": 0, "patch": null},
        "archive_file": ")" +
           archive_file + R"(", "archive_type": "lzma", "binaries": {)" + binaries + "}}";
}

std::string entry(const std::string& key, const std::string& size = "1") {
    // The key and size are pasted into the JSON as given, so a size like "\"1\"" or "true" tests
    // the type check, and a key may carry escapes. The hash and mtime are fixed valid values.
    return "\"" + key + R"(": {"size": )" + size + R"(, "hash": "a", "mtime": "2024-01-01 00:00:00"})";
}

// Paths that would name another file than the one checked, or a file outside the destination
// or the manifest's directory, and sizes whose sum would overflow, are refused when the
// manifest is read.
TEST(Manifest, UnsafePathsAndSizesAreMismatches) {
    const std::string max = std::to_string(MAX_MANIFEST_SIZE);
    struct Case {
        const char* why;
        std::string text;
        std::string problem;  // empty: accepted
    };
    const Case cases[] = {
        {"a NUL would cut the name short", manifest_with("a.tar.xz", entry(R"(a.txt\u0000x)")),
         "holds the control character U+0000"},
        {"a tab", manifest_with("a.tar.xz", entry(R"(dir/tab\there)")), "holds the control character U+0009"},
        {"DEL", manifest_with("a.tar.xz", entry(R"(del\u007f)")), "holds the control character U+007F"},
        {"a C1 control", manifest_with("a.tar.xz", entry(R"(c1\u0085.dll)")), "holds the control character U+0085"},
        {"letters outside ASCII are names", manifest_with("a.tar.xz", entry(R"(\u00e9t\u00e9\u00a0/\u00dc.dll)")), ""},
        {"archive above the manifest", manifest_with("../a.tar.xz", entry("f")),
         "archive_file: the path RelPath('../a.tar.xz') leaves its directory through '..'"},
        {"archive at a root", manifest_with("/srv/a.tar.xz", entry("f")),
         "archive_file: WindowsPath('/srv/a.tar.xz') is not a relative path"},
        {"archive on a drive", manifest_with("C:a.tar.xz", entry("f")),
         "archive_file: WindowsPath('C:a.tar.xz') is not a relative path"},
        {"archive name with a NUL", manifest_with(R"(a.tar.xz\u0000.txt)", entry("f")),
         "archive_file: the path RelPath('a.tar.xz\\x00.txt') holds the control character U+0000"},
        {"the largest size", manifest_with("a.tar.xz", entry("f", max)), ""},
        {"one more", manifest_with("a.tar.xz", entry("f", std::to_string(MAX_MANIFEST_SIZE + 1))),
         "size: a size above " + max + " bytes is not a file size: " + std::to_string(MAX_MANIFEST_SIZE + 1)},
        {"two sizes of 2^63 - 1",
         manifest_with("a.tar.xz", entry("f", "9223372036854775807") + ", " + entry("g", "9223372036854775807")),
         "a size above " + max + " bytes is not a file size: 9223372036854775807"},
        {"a sum above the largest size",
         manifest_with("a.tar.xz", entry("f", max) + ", " + entry("g", "0") + ", " + entry("h", "1")),
         "binaries: the sizes add up to more than " + max + " bytes"},
    };
    // An empty expected part means acceptance. Two sizes of 2^63 - 1 are refused one by one and
    // count as 0, so the total cannot overflow. MAX, 0 and 1 are each fine, and only their sum is
    // refused, under "binaries".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.problem.empty()) {
            EXPECT_NO_THROW((void)from_json<ArchiveManifest>(c.text));
            continue;
        }
        try {
            (void)from_json<ArchiveManifest>(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ManifestError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.problem));
        }
    }
}

// The record of a reading, or its error, as one text to compare.
template <class Manifest, class Read>
std::string outcome(Read read) {
    // Any exception, from parsing or a mismatch, becomes "error: " and its message, so the records
    // and failures of both readers compare as strings.
    try {
        return to_json(Manifest(read()));
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

// Manifests are read in their plain form straight into the records, and otherwise through a
// tree of values; both give the same record, or the same error, for every text.
TEST(Manifest, PlainAndGeneralReadersAgree) {
    const std::string file = R"({"size": 1, "hash": "0123456789abcdef", "mtime": "2024-01-01 00:00:00+01:00"})";
    struct Case {
        std::string text;
        bool plain;  // read by the plain reader
    };
    // The flag states whether read_plain_manifest returns a record when the text is read as an
    // ArchiveManifest. Cases marked false must be declined and left to the general reader, whose
    // result is the expected one.
    const Case cases[] = {
        {ARCHIVE_MANIFEST_TEXT, true},
        {manifest_with("d/a.tar.xz", R"("a\\b": )" + file + R"(, "./c//d/": )" + file), true},
        {manifest_with("a.tar.xz", R"("\u00e9t\u00e9/\ud83d\ude00": )" + file), true},
        {manifest_with("a.tar.xz", entry("zero", "-0")), true},
        {manifest_with("a.tar.xz", ""), true},
        {"\xEF\xBB\xBF" + manifest_with("a.tar.xz", entry("f")) + " \n", true},
        {R"({"parent_app": "p", "app_version": {"patch": "b2", "minor": 2, "major": 1}, "binaries": {}})", true},
        {manifest_with("a.tar.xz", entry("a") + ", " + entry("a", "2")), false},
        {manifest_with("a.tar.xz", entry("a/b") + ", " + entry(R"(a\\b)", "2")), false},
        {manifest_with("a.tar.xz", entry("f", "1.0")), false},
        {manifest_with("a.tar.xz", entry("f", "\"1\"")), false},
        {manifest_with("a.tar.xz", entry("f", "-1")), false},
        {manifest_with("a.tar.xz", entry("f", "true")), false},
        {manifest_with("a.tar.xz", entry("../f")), false},
        {manifest_with("a.tar.xz", entry("C:f")), false},
        {manifest_with("a.tar.xz", R"("f": {"size": 1, "hash": "a", "mtime": "2024-01-01", "mtime": "2024-01-02"})"),
         false},
        {manifest_with("a.tar.xz", R"("f": {"size": 1, "hash": "a"})"), false},
        {manifest_with("a.tar.xz", R"("f": {"size": 1, "hash": "a", "mtime": "yesterday"})"), false},
        {manifest_with("a.tar.xz", R"("f": [1])"), false},
        {manifest_with("a.tar.xz", entry("f")) + " {}", false},
        {R"({"app_name": "x", "app_version": {"major": 1, "minor": 0, "patch": null}, "archive_file": "a",
            "archive_type": "zip", "binaries": {}})",
         false},
        {R"({"app_name": "x", "app_version": {"major": 1, "minor": 0}, "archive_file": "a", "archive_type": null,
            "binaries": {}})",
         false},
        {"{", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (const bool archive : {true, false}) {
            const auto general = archive ? outcome<ArchiveManifest>([&] {
                return structure<ArchiveManifest>(platform::json::parse(c.text));
            })
                                         : outcome<InstallerManifest>([&] {
                                               return structure<InstallerManifest>(platform::json::parse(c.text));
                                           });
            // from_json must give exactly what parsing and then structuring give, errors included.
            const auto either = archive
                                    ? outcome<ArchiveManifest>([&] { return from_json<ArchiveManifest>(c.text); })
                                    : outcome<InstallerManifest>([&] { return from_json<InstallerManifest>(c.text); });
            EXPECT_EQ(either, general);
            platform::json::PullReader reader{std::string_view(c.text)};
            if (archive) {
                // When the plain reader returns a record, it must print the same as the general
                // result. When it declines, nothing is compared.
                const auto plain = read_plain_manifest<ArchiveManifest>(reader);
                if (plain) {
                    EXPECT_EQ(to_json(*plain), general);
                }
                // Texts holding "parent_app" are installer-shaped, so their flag does not describe
                // archive reading and is skipped.
                if (c.text.find("parent_app") == std::string::npos) {
                    EXPECT_EQ(plain.has_value(), c.plain);
                }
            } else if (const auto plain = read_plain_manifest<InstallerManifest>(reader)) {
                EXPECT_EQ(to_json(*plain), general);
            }
        }
    }
}

// A path in its plain form is its own text form, so the plain reader takes it without parsing.
TEST(Manifest, PlainPathsAreTheirOwnTextForm) {
    // A plain path must come back from structure_manifest_path with the same text, which is why
    // the plain reader can use the text unchanged.
    for (const char* plain : {"a", "a/b.c", "...", ".a/..b/c..", "\xc3\xa9/\xc2\xa0x", "ab:c"})
        EXPECT_TRUE(is_plain_manifest_path(plain) && structure_manifest_path(Value(plain)).str() == plain) << plain;
    // Refused: empty, "." or ".." parts; repeated, leading or trailing slashes; backslashes; and a
    // single character before a colon ("C:a", "a:b", while "ab:c" is plain). Control bytes are
    // refused too, C1 "\xc2\x85" included.
    for (const char* other :
         {"", ".", "..", "a/./b", "a/../b", "a//b", "/a", "a/", "a\\b", "C:a", "a:b", "a\x01", "\xc2\x85", "a\x7f"})
        EXPECT_FALSE(is_plain_manifest_path(other)) << other;
}

// A file larger than the reader's pieces, read straight from the disk.
TEST(Manifest, LargeFileIsReadInPieces) {
    const ::test_support::TempDir dir;
    ArchiveManifest manifest = from_json<ArchiveManifest>(ARCHIVE_MANIFEST_TEXT);
    // Twenty thousand entries in fifty directories, each name with a two-byte UTF-8 character and
    // a distinct size and microsecond. Together they give a file above 2u << 20 = 2097152 bytes,
    // which the assertion checks before reading back.
    for (int i = 0; i < 20000; ++i)
        manifest.binaries.insert_or_assign(RelPath("dir" + std::to_string(i % 50) + "/f\xc3\xa9" + std::to_string(i)),
                                           {i, "0123456789abcdef", dt(2024, 11, 5, 13, 45, 12, i, 3600)});
    write_manifest_file(dir.path() / "manifest.json", manifest);
    ASSERT_GT(std::filesystem::file_size(dir.path() / "manifest.json"), 2u << 20);
    // The record read back must equal the one written, all 20002 entries included.
    EXPECT_EQ(read_manifest_file<ArchiveManifest>(dir.path() / "manifest.json"), manifest);
}

TEST(Manifest, DateTimeForms) {
    struct Case {
        const char* text;
        DateTime expected;
    };
    for (const Case& c : {
             // The forms are: a full offset with a fraction; the "T" separator; basic YYYYMMDD and
             // HHMMSS with Z as offset 0; minutes only, giving seconds 0 and a naive time; and "_"
             // as separator, with .5 as 500000 µs and -0530 as -19800 s. Next comes a seven-digit
             // fraction cut to six digits, so 1234567 gives 123456 rather than rounding, with -03
             // as -10800 s. Last, a date alone reads as naive midnight.
             Case{"2024-11-05 13:45:12.123456+01:00", dt(2024, 11, 5, 13, 45, 12, 123456, 3600)},
             Case{"2024-11-05T13:45:12+02:00", dt(2024, 11, 5, 13, 45, 12, 0, 7200)},
             Case{"20241105T134512Z", dt(2024, 11, 5, 13, 45, 12, 0, 0)},
             Case{"2024-11-05 13:45", dt(2024, 11, 5, 13, 45, 0, 0, std::nullopt)},
             Case{"2024-11-05_13:45:12.5-0530", dt(2024, 11, 5, 13, 45, 12, 500000, -(5 * 3600 + 30 * 60))},
             Case{"2024-11-05 13:45:12.1234567-03", dt(2024, 11, 5, 13, 45, 12, 123456, -3 * 3600)},
             Case{"2024-02-29", dt(2024, 2, 29, 0, 0, 0, 0, std::nullopt)},
         }) {
        EXPECT_EQ(structure_datetime_from_iso(Value(c.text)), c.expected) << c.text;
    }
    // Refused: empty, month 13, 29 February 2023 (not a leap year), hour 24, a sign with no
    // offset, "/" in the date, and trailing text.
    for (const char* bad : {"", "2024-13-01 00:00", "2023-02-29", "2024-11-05 24:00", "2024-11-05 13:45+", "2024/11/05",
                            "2024-11-05 13:45:12 extra"})
        EXPECT_THROW(structure_datetime_from_iso(Value(bad)), std::invalid_argument) << bad;
    try {
        structure_datetime_from_iso(Value(1.5));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot parse float (=1.5) as datetime");
    }
    // A naive time is written with no offset, and zero microseconds are left out.
    EXPECT_EQ(unstructure_datetime_as_iso(dt(2024, 11, 5, 13, 45, 12, 0, std::nullopt)), Value("2024-11-05 13:45:12"));
    EXPECT_EQ(unstructure_datetime_as_iso(dt(2024, 11, 5, 13, 45, 12, 7, -3600)),
              Value("2024-11-05 13:45:12.000007-01:00"));
}

TEST(Manifest, FilesRoundTripAndMissingFileIsAnError) {
    const testing::TempDir dir;
    const auto manifest = from_json<ArchiveManifest>(ARCHIVE_MANIFEST_TEXT);
    write_manifest_file(dir / "manifest.json", manifest);
    // The written file holds exactly the constant's text, with no newline added.
    EXPECT_EQ(testing::read_text(dir / "manifest.json"), ARCHIVE_MANIFEST_TEXT);
    EXPECT_EQ(read_manifest_file<ArchiveManifest>(dir / "manifest.json"), manifest);
    // A missing file throws filesystem_error, not a manifest error.
    EXPECT_THROW((void)read_manifest_file<ArchiveManifest>(dir / "missing.json"), std::filesystem::filesystem_error);
}

// The errors of a file that does not hold a manifest name the file.
TEST(Manifest, ErrorsOfAFileNameIt) {
    const ::test_support::TempDir dir;
    // Both kinds of error begin with "Invalid manifest file", the file's path in UTF-8 and ": ",
    // and then the message of the reading.
    const auto named = "Invalid manifest file " + core::filetools::path_to_utf8(dir.path() / "m.json") + ": ";
    dir.write("m.json", "{\"app_name\": ");
    try {
        (void)read_manifest_file<ArchiveManifest>(dir.path() / "m.json");
        FAIL() << "accepted";
    } catch (const platform::json::ParseError& e) {
        // Truncated JSON keeps the ParseError type, with the prefix added.
        EXPECT_THAT(e.what(), ::testing::StartsWith(named + "invalid JSON at line 1"));
    }
    dir.write("m.json", "[]");
    try {
        (void)read_manifest_file<InstallerManifest>(dir.path() / "m.json");
        FAIL() << "accepted";
    } catch (const ManifestError& e) {
        // An array is valid JSON but not an InstallerManifest, so the mismatch message follows the
        // prefix.
        EXPECT_THAT(e.what(), ::testing::StartsWith(named + "InstallerManifest does not match its JSON form"));
    }
}

TEST(AppVersion, FullAndParse) {
    // A null patch and an empty patch both print as "major.minor".
    EXPECT_EQ((AppVersion{3, 1, std::nullopt}.full()), "3.1");
    EXPECT_EQ((AppVersion{3, 1, ""}.full()), "3.1");
    EXPECT_EQ((AppVersion{3, 1, "b2"}.full()), "3.1 b2");
    // Parsing splits "major.minor" from the rest at the first space. Everything after it, spaces
    // included, is the patch.
    EXPECT_EQ(parse_app_version("3.1 b2 final"), (AppVersion{3, 1, "b2 final"}));
    EXPECT_EQ(parse_app_version("10.0"), (AppVersion{10, 0, std::nullopt}));
    // Refused: no minor, an empty part, non-digits, a sign, and text after the minor with no space
    // before it.
    for (const char* bad : {"3", "3.", ".1", "a.b", "3.-1", "3.1x"})
        EXPECT_THROW(parse_app_version(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace kelomanager

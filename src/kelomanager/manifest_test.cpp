#include "kelomanager/manifest.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Json/json_reader.hpp"
#include "kelomanager/archive_test_support.hpp"

namespace kelomanager {
namespace {

using core::filetools::RelPath;
using platform::DateTime;
using platform::Value;
using ::testing::HasSubstr;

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

DateTime dt(int y, int mo, int d, int h, int mi, int s, int us, std::optional<int> offset) {
    DateTime t;
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s, t.microsecond = us;
    t.utc_offset_seconds = offset;
    return t;
}

TEST(Manifest, ArchiveManifestReadsAndWritesBackTheSameText) {
    const auto manifest = from_json<ArchiveManifest>(ARCHIVE_MANIFEST_TEXT);
    EXPECT_EQ(manifest.app_name, "Ostrel");
    EXPECT_EQ(manifest.app_version.full(), "3.1 b2");
    EXPECT_EQ(manifest.archive_file.str(), "Ostrel.tar.xz");
    EXPECT_EQ(manifest.archive_type, ArchiveType::Lzma);
    ASSERT_EQ(manifest.binaries.size(), 2u);
    const auto& [first_path, first] = *manifest.binaries.begin();
    EXPECT_EQ(first_path.str(), "bin/ostrel.exe");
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
    EXPECT_NE(text.back(), '\n');
    for (const char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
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
    EXPECT_EQ(manifest.binaries.begin()->first.str(), "dir/f.dll") << "keeps its first place";
    EXPECT_EQ(manifest.binaries.begin()->second.size, 3);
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
    EXPECT_THROW((void)from_json<ArchiveManifest>("[1]"), ManifestError);
    EXPECT_THROW((void)from_json<InstallerManifest>("{"), platform::json::ParseError);
}

TEST(Manifest, DateTimeForms) {
    struct Case {
        const char* text;
        DateTime expected;
    };
    for (const Case& c : {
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
    for (const char* bad : {"", "2024-13-01 00:00", "2023-02-29", "2024-11-05 24:00", "2024-11-05 13:45+", "2024/11/05",
                            "2024-11-05 13:45:12 extra"})
        EXPECT_THROW(structure_datetime_from_iso(Value(bad)), std::invalid_argument) << bad;
    try {
        structure_datetime_from_iso(Value(1.5));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot parse float (=1.5) as datetime");
    }
    EXPECT_EQ(unstructure_datetime_as_iso(dt(2024, 11, 5, 13, 45, 12, 0, std::nullopt)), Value("2024-11-05 13:45:12"));
    EXPECT_EQ(unstructure_datetime_as_iso(dt(2024, 11, 5, 13, 45, 12, 7, -3600)),
              Value("2024-11-05 13:45:12.000007-01:00"));
}

TEST(Manifest, FilesRoundTripAndMissingFileIsAnError) {
    const testing::TempDir dir;
    const auto manifest = from_json<ArchiveManifest>(ARCHIVE_MANIFEST_TEXT);
    write_manifest_file(dir / "manifest.json", manifest);
    EXPECT_EQ(testing::read_text(dir / "manifest.json"), ARCHIVE_MANIFEST_TEXT);
    EXPECT_EQ(read_manifest_file<ArchiveManifest>(dir / "manifest.json"), manifest);
    EXPECT_THROW((void)read_manifest_file<ArchiveManifest>(dir / "missing.json"), std::filesystem::filesystem_error);
}

TEST(AppVersion, FullAndParse) {
    EXPECT_EQ((AppVersion{3, 1, std::nullopt}.full()), "3.1");
    EXPECT_EQ((AppVersion{3, 1, ""}.full()), "3.1");
    EXPECT_EQ((AppVersion{3, 1, "b2"}.full()), "3.1 b2");
    EXPECT_EQ(parse_app_version("3.1 b2 final"), (AppVersion{3, 1, "b2 final"}));
    EXPECT_EQ(parse_app_version("10.0"), (AppVersion{10, 0, std::nullopt}));
    for (const char* bad : {"3", "3.", ".1", "a.b", "3.-1", "3.1x"})
        EXPECT_THROW(parse_app_version(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace kelomanager

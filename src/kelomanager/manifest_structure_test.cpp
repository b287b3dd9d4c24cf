/*
 * Tests reading manifests from JSON text with from_json. It covers how backslash and repeated keys
 * fold into one path, and that every mismatch of a text is listed in one ManifestError. It also
 * covers which paths and sizes are refused, and the ISO forms that date-time fields read and
 * write.
 */
#include "kelomanager/manifest_structure.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "Platform/Json/json_reader.hpp"
#include "kelomanager/manifest_file.hpp"
#include "kelomanager/manifest_test_support.hpp"

namespace kelomanager {
namespace {

using platform::Value;
using testing::dt;
using testing::entry;
using ::testing::HasSubstr;
using testing::manifest_with;

TEST(ManifestStructure, BackslashKeysAreTheSamePathAndLastDuplicateWins) {
    // The JSON escape "\\" gives a backslash, so "dir\\f.dll" and "dir/f.dll" are one path. Two
    // entries remain: the first keeps its place and takes size 3 from the last.
    const auto manifest =
        from_json<ArchiveManifest>(R"({"app_name": "x", "app_version": {"major": 1, "minor": 0, "patch": ""},
        "archive_file": "a\\b.tar.xz", "archive_type": null,
        "binaries": {"dir\\f.dll": {"size": 1, "hash": "a", "mtime": "2024-01-01T00:00:00"},
                     "g": {"size": 2, "hash": "b", "mtime": "2024-01-01T00:00:00"},
                     "dir/f.dll": {"size": 3, "hash": "c", "mtime": "2024-01-01T00:00:00"}}})");
    EXPECT_EQ(manifest.archive_type, std::nullopt);
    EXPECT_EQ(manifest.archive_file.str(), "a/b.tar.xz");
    // An empty patch prints like a missing one, so the version reads "1.0".
    EXPECT_EQ(manifest.app_version.full(), "1.0");
    ASSERT_EQ(manifest.binaries.size(), 2u);
    EXPECT_EQ(manifest.binaries[0].path, "dir/f.dll") << "keeps its first place";
    EXPECT_EQ(manifest.binaries[0].info.size, 3);
    EXPECT_THAT(to_json(manifest), HasSubstr(R"("dir/f.dll": {)"));
}

TEST(ManifestStructure, EveryMismatchIsReportedTogetherNamingTheRecord) {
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
        // The ten problems are: the unknown top key, app_name's type, app_version's missing and
        // extra keys, archive_type, the unknown "mode", and the drive path. The last three all
        // come from "a/../../up": its '..', its text size and its integer mtime.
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
    // A non-object top value is a ManifestError with one problem. A text that is not JSON at all
    // fails earlier, with a ParseError from parsing.
    EXPECT_THROW((void)from_json<ArchiveManifest>("[1]"), ManifestError);
    EXPECT_THROW((void)from_json<InstallerManifest>("{"), platform::json::ParseError);
}

// Paths that would name another file than the one checked, or a file outside the destination
// or the manifest's directory, and sizes whose sum would overflow, are refused when the
// manifest is read.
TEST(ManifestStructure, UnsafePathsAndSizesAreMismatches) {
    const std::string max = std::to_string(MAX_MANIFEST_SIZE);
    struct Case {
        const char* why;
        std::string text;
        std::string problem;  // empty: accepted
    };
    // Each case holds a reason, a text and a part of the expected message, where an empty part
    // means acceptance. Two sizes of 2^63 - 1 are each refused by the size check, so they add 0 to
    // the total and it cannot overflow. MAX, 0 and 1 are each valid, and only their sum is
    // refused.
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Accepted cases must simply not throw. Refused ones must throw a ManifestError whose
        // message holds the expected part. An exception of any other type escapes and fails the
        // test.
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

TEST(ManifestStructure, DateTimeFieldsAreIsoTexts) {
    // The offset is held in seconds, so +02:00 compares equal to 7200.
    EXPECT_EQ(structure_datetime_from_iso(Value("2024-11-05T13:45:12+02:00")), dt(2024, 11, 5, 13, 45, 12, 0, 7200));
    // A value that already holds a DateTime passes through unchanged, a naive one included.
    EXPECT_EQ(structure_datetime_from_iso(Value(dt(2024, 1, 2, 3, 4, 5, 6, std::nullopt))),
              dt(2024, 1, 2, 3, 4, 5, 6, std::nullopt));
    try {
        structure_datetime_from_iso(Value("2024-11-05 13:45:12 extra"));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot parse str (='2024-11-05 13:45:12 extra') as datetime");
    }
    try {
        structure_datetime_from_iso(Value(1.5));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot parse float (=1.5) as datetime");
    }
    EXPECT_EQ(unstructure_datetime_as_iso(dt(2024, 11, 5, 13, 45, 12, 0, std::nullopt)), Value("2024-11-05 13:45:12"));
    // Microseconds print as six digits only when they are not zero, e.g. 7 as ".000007". An offset
    // of -3600 seconds prints as "-01:00", and a naive time prints no offset.
    EXPECT_EQ(unstructure_datetime_as_iso(dt(2024, 11, 5, 13, 45, 12, 7, -3600)),
              Value("2024-11-05 13:45:12.000007-01:00"));
}

}  // namespace
}  // namespace kelomanager

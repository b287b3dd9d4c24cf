/*
 * Checks that the streaming plain reader and the general reader agree on every text. The general
 * reader parses JSON into a value tree and then structures it. Each outcome, record or error,
 * becomes one string, so a record read either way must print the same JSON, and an error must
 * carry the same message. A second test pins which path texts count as plain: those the plain
 * reader may take as they are, because structuring them gives back the same text.
 */
#include "kelomanager/manifest_plain_reader.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "Platform/Json/json_reader.hpp"
#include "kelomanager/manifest_file.hpp"
#include "kelomanager/manifest_structure.hpp"
#include "kelomanager/manifest_test_support.hpp"

namespace kelomanager {
namespace {

using platform::Value;
using testing::ARCHIVE_MANIFEST_TEXT;
using testing::entry;
using testing::manifest_with;

// The record of a reading, or its error, as one text to compare.
template <class Manifest, class Read>
std::string outcome(Read read) {
    // Wrapping the result in Manifest(...) lets a reader return anything convertible to the
    // record. Catching std::exception turns parse errors and ManifestError alike into comparable
    // text, so a reader that fails in another way than the other shows up as a mismatch.
    try {
        return to_json(Manifest(read()));
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

// Manifests are read in their plain form straight into the records, and otherwise through a
// tree of values; both give the same record, or the same error, for every text.
TEST(ManifestPlainReader, PlainAndGeneralReadersAgree) {
    const std::string file = R"({"size": 1, "hash": "0123456789abcdef", "mtime": "2024-01-01 00:00:00+01:00"})";
    struct Case {
        std::string text;
        bool plain;  // read by the plain reader
    };
    // The flag says whether the plain reader returns a record when the text is read as an
    // ArchiveManifest. Texts marked false, such as a repeated path ("a/b" after "a\\b" included),
    // a size that is not a non-negative integer, a repeated mtime or trailing data, must be left
    // to the general reader.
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
        // Every text is read as both record types. An archive text read as an installer manifest
        // gives an error string on both sides, and those errors must match as well.
        for (const bool archive : {true, false}) {
            const auto general = archive ? outcome<ArchiveManifest>([&] {
                return structure<ArchiveManifest>(platform::json::parse(c.text));
            })
                                         : outcome<InstallerManifest>([&] {
                                               return structure<InstallerManifest>(platform::json::parse(c.text));
                                           });
            const auto either = archive
                                    ? outcome<ArchiveManifest>([&] { return from_json<ArchiveManifest>(c.text); })
                                    : outcome<InstallerManifest>([&] { return from_json<InstallerManifest>(c.text); });
            EXPECT_EQ(either, general);
            // The plain reader works on its own PullReader over the text. An empty result means it
            // declined the text, not that the text is wrong.
            platform::json::PullReader reader{std::string_view(c.text)};
            if (archive) {
                const auto plain = read_plain_manifest<ArchiveManifest>(reader);
                if (plain) {
                    EXPECT_EQ(to_json(*plain), general);
                }
                // The flag describes archive reading, so it is checked only for texts without
                // "parent_app". The installer-shaped case is compared only when the plain reader
                // returns a record.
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
TEST(ManifestPlainReader, PlainPathsAreTheirOwnTextForm) {
    // Each plain path must come back unchanged from structure_manifest_path. The refused list
    // shows the rules: no empty, "." or ".." part; no doubled, leading or trailing "/"; no
    // backslash; and no single character before a colon ("a:b" and "C:a", while "ab:c" passes). A
    // control byte is refused too, including the two-byte C1 "\xc2\x85", while "\xc2\xa0" passes.
    for (const char* plain : {"a", "a/b.c", "...", ".a/..b/c..", "\xc3\xa9/\xc2\xa0x", "ab:c"})
        EXPECT_TRUE(is_plain_manifest_path(plain) && structure_manifest_path(Value(plain)).str() == plain) << plain;
    for (const char* other :
         {"", ".", "..", "a/./b", "a/../b", "a//b", "/a", "a/", "a\\b", "C:a", "a:b", "a\x01", "\xc2\x85", "a\x7f"})
        EXPECT_FALSE(is_plain_manifest_path(other)) << other;
}

}  // namespace
}  // namespace kelomanager

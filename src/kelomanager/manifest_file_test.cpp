/*
 * Tests the manifests' JSON text and files: a fixed text read and written back byte for byte, and
 * a round trip with non-ASCII text and a null patch. It also reads a file large enough to arrive
 * in pieces, and checks the error types and messages for missing, broken and mismatched files.
 */
#include "kelomanager/manifest_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Core/FileTools/path_text.hpp"
#include "Platform/Json/json_reader.hpp"
#include "kelomanager/archive_test_support.hpp"
#include "kelomanager/manifest_test_support.hpp"
#include "support/temp_dir.hpp"

namespace kelomanager {
namespace {

using core::filetools::RelPath;
using testing::ARCHIVE_MANIFEST_TEXT;
using testing::dt;
using ::testing::HasSubstr;

TEST(ManifestFile, ArchiveManifestReadsAndWritesBackTheSameText) {
    const auto manifest = from_json<ArchiveManifest>(ARCHIVE_MANIFEST_TEXT);
    EXPECT_EQ(manifest.app_name, "Ostrel");
    EXPECT_EQ(manifest.app_version.full(), "3.1 b2");
    EXPECT_EQ(manifest.archive_file.str(), "Ostrel.tar.xz");
    EXPECT_EQ(manifest.archive_type, ArchiveType::Lzma);
    ASSERT_EQ(manifest.binaries.size(), 2u);
    // Indexing binaries by position yields a path and its FileInfo.
    const auto [first_path, first] = manifest.binaries[0];
    EXPECT_EQ(first_path, "bin/ostrel.exe");
    EXPECT_EQ(first, (FileInfo{1234, "0123456789abcdef", dt(2024, 11, 5, 13, 45, 12, 123456, 3600)}));
    // Writing the record just read must give back the exact input text, so the fixture's layout
    // pins down the writer's format.
    EXPECT_EQ(to_json(manifest), ARCHIVE_MANIFEST_TEXT);
}

TEST(ManifestFile, InstallerManifestRoundTripWithNullPatchAndNonAsciiName) {
    InstallerManifest manifest;
    manifest.parent_app = "Ostr\xc3\xa9l \xf0\x9f\x98\x80";
    manifest.app_version = {2, 0, std::nullopt};
    manifest.binaries.insert_or_assign(RelPath("kelomanager.exe"),
                                       {7, "44bc2cf5ad770999", dt(2001, 9, 9, 1, 46, 40, 0, 0)});
    const std::string text = to_json(manifest);
    EXPECT_THAT(text, HasSubstr(R"("parent_app": "Ostr\u00e9l \ud83d\ude00")"));
    // A patch of nullopt is written as JSON null, which the plain reader accepts again on the way
    // back.
    EXPECT_THAT(text, HasSubstr(R"("patch": null)"));
    // Offset 0 is written as +00:00, not dropped.
    EXPECT_THAT(text, HasSubstr(R"("mtime": "2001-09-09 01:46:40+00:00")"));
    EXPECT_NE(text.back(), '\n');
    // Every byte must be below 0x80, so no raw UTF-8 is left in the text.
    for (const char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    EXPECT_EQ(from_json<InstallerManifest>(text), manifest);
}

// A file larger than the reader's pieces, read straight from the disk.
TEST(ManifestFile, LargeFileIsReadInPieces) {
    const ::test_support::TempDir dir;
    ArchiveManifest manifest = from_json<ArchiveManifest>(ARCHIVE_MANIFEST_TEXT);
    // Adds 20,000 entries in 50 directories, each name holding a two-byte UTF-8 character. Sizes
    // and microseconds vary with i, so every entry differs.
    for (int i = 0; i < 20000; ++i)
        manifest.binaries.insert_or_assign(RelPath("dir" + std::to_string(i % 50) + "/f\xc3\xa9" + std::to_string(i)),
                                           {i, "0123456789abcdef", dt(2024, 11, 5, 13, 45, 12, i, 3600)});
    write_manifest_file(dir.path() / "manifest.json", manifest);
    // 2u << 20 is 2,097,152 bytes.
    ASSERT_GT(std::filesystem::file_size(dir.path() / "manifest.json"), 2u << 20);
    EXPECT_EQ(read_manifest_file<ArchiveManifest>(dir.path() / "manifest.json"), manifest);
}

TEST(ManifestFile, FilesRoundTripAndMissingFileIsAnError) {
    const testing::TempDir dir;
    const auto manifest = from_json<ArchiveManifest>(ARCHIVE_MANIFEST_TEXT);
    write_manifest_file(dir / "manifest.json", manifest);
    EXPECT_EQ(testing::read_text(dir / "manifest.json"), ARCHIVE_MANIFEST_TEXT);
    EXPECT_EQ(read_manifest_file<ArchiveManifest>(dir / "manifest.json"), manifest);
    // A file that does not exist throws a file error before any parsing.
    EXPECT_THROW((void)read_manifest_file<ArchiveManifest>(dir / "missing.json"), std::filesystem::filesystem_error);
}

// The errors of a file that does not hold a manifest name the file.
TEST(ManifestFile, ErrorsOfAFileNameIt) {
    const ::test_support::TempDir dir;
    const auto named = "Invalid manifest file " + core::filetools::path_to_utf8(dir.path() / "m.json") + ": ";
    // A text cut off after a key's colon is not JSON, so the error is a ParseError with the file
    // name before the parser's message.
    dir.write("m.json", "{\"app_name\": ");
    try {
        (void)read_manifest_file<ArchiveManifest>(dir.path() / "m.json");
        FAIL() << "accepted";
    } catch (const platform::json::ParseError& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith(named + "invalid JSON at line 1"));
    }
    // An array is valid JSON but not an InstallerManifest, so the error is a ManifestError.
    dir.write("m.json", "[]");
    try {
        (void)read_manifest_file<InstallerManifest>(dir.path() / "m.json");
        FAIL() << "accepted";
    } catch (const ManifestError& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith(named + "InstallerManifest does not match its JSON form"));
    }
}

}  // namespace
}  // namespace kelomanager

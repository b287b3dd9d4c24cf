/*
 * Tests resource lists. It covers which files a walk gathers (hidden names, case-insensitive
 * patterns and links where the system allows them) and how entries are placed below a destination.
 * It also checks the exact JSON text written, that it reads back equal, and each kind of read or
 * write failure.
 */
#include "Core/toc_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Core/FileTools/path_text.hpp"
#include "Core/json.hpp"
#include "support/read_file.hpp"
#include "support/temp_dir.hpp"

namespace core {
namespace {

namespace fs = std::filesystem;
using filetools::RelPath;
using test_support::TempDir;

using test_support::read_file;

// The walk order is the file system's; compare as sets.
Toc sorted(Toc toc) {
    // Sorting by source alone suffices because every source path in these lists is distinct.
    std::sort(toc.begin(), toc.end(), [](const TocEntry& a, const TocEntry& b) { return a.source < b.source; });
    return toc;
}

TEST(TocFilesTest, GatherFiles) {
    TempDir dir;
    const fs::path root = dir.path() / "root";
    dir.write("root/a.yaml", "");
    dir.write("root/.hidden.yaml", "");
    dir.write("root/b.txt", "");
    dir.write("root/sub/C.YAML", "");
    dir.write("root/sub/deeper/d.yaml", "");
    dir.write("outside/e.yaml", "");
    // An empty directory contributes no entries.
    fs::create_directories(root / "empty");
    // Links to a file are gathered, dangling links and linked directories are not. Where links
    // cannot be made (Windows without the privilege, wine) the rest is still checked.
    std::error_code no_links;
    fs::create_symlink(dir.path() / "outside" / "e.yaml", root / "sub" / "link.yaml", no_links);
    // Each later link is tried only if the previous one could be made, so no_links holds the first
    // failure.
    if (!no_links) fs::create_symlink(dir.path() / "nowhere.yaml", root / "dangling.yaml", no_links);
    if (!no_links) fs::create_directory_symlink(dir.path() / "outside", root / "dirlink", no_links);
    const bool links = !no_links;

    Toc yaml{
        {root / ".hidden.yaml", RelPath()},
        {root / "a.yaml", RelPath()},
        {root / "sub" / "C.YAML", RelPath("sub")},
        {root / "sub" / "deeper" / "d.yaml", RelPath("sub/deeper")},
    };
    // The link keeps its own name and directory, not those of its target outside root.
    if (links) yaml.push_back({root / "sub" / "link.yaml", RelPath("sub")});
    EXPECT_EQ(sorted(gather_files(root, "*.yaml")), sorted(yaml));
    // With the default pattern every regular file matches, which adds b.txt.
    EXPECT_EQ(gather_files(root).size(), yaml.size() + 1);  // and b.txt
    // "?" matches exactly one character and case is ignored, so only b.txt matches.
    EXPECT_EQ(gather_files(root, "?.TXT"), (Toc{{root / "b.txt", RelPath()}}));
    EXPECT_TRUE(gather_files(dir.path() / "missing").empty());
}

TEST(TocFilesTest, FilesPlacedIn) {
    const Toc toc{{fs::path("s") / "a.txt", RelPath(".")}, {fs::path("s") / "sub" / "b.txt", RelPath("sub")}};
    const Toc placed = files_placed_in(toc, RelPath("data"));
    ASSERT_EQ(placed.size(), 2U);
    EXPECT_EQ(placed[0].source, toc[0].source);
    EXPECT_EQ(placed[0].directory.str(), "data");
    EXPECT_EQ(placed[1].directory.str(), "data/sub");
    EXPECT_EQ(files_placed_in(toc, RelPath()), toc);
}

TEST(TocFilesTest, WriteAndReadBack) {
    TempDir dir;
    const fs::path file = dir.path() / "toc.json";
    // A non-ASCII name checks that the text is written as UTF-8 without escaping.
    const fs::path source = filetools::utf8_to_path("/src/data/caf\xc3\xa9.yaml");
    const Toc one{{source, RelPath("config")}};
    write_toc_file(one, file);
    // Sources are written with the platform's separators, which JSON escapes on Windows.
    std::string source_text;
    // Builds the expected JSON string for the native path by doubling each backslash.
    for (const char c : filetools::native_text(source))
        source_text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    // The expected text has four-space indentation and no trailing newline.
    EXPECT_EQ(read_file(file),
              "[\n"
              "    [\n"
              "        \"" +
                  source_text +
                  "\",\n"
                  "        \"config\"\n"
                  "    ]\n"
                  "]");

    const Toc placed = files_placed_in(
        {{dir.path() / "a.txt", RelPath()}, {dir.path() / "sub" / "b.txt", RelPath("sub")}}, RelPath("data"));
    write_toc_file(placed, file);  // replaces the file
    EXPECT_EQ(read_toc_file(file), placed);
    // An empty list writes the bare array text.
    write_toc_file({}, file);
    EXPECT_EQ(read_file(file), "[]");
    EXPECT_TRUE(read_toc_file(file).empty());
}

TEST(TocFilesTest, ReadFailures) {
    TempDir dir;
    EXPECT_THROW(read_toc_file(dir.path() / "missing.json"), fs::filesystem_error);
    // The outer array is never closed, so parsing fails before any shape check.
    EXPECT_THROW(read_toc_file(dir.write("bad.json", "[[\"a\", \"b\"]")), json::ParseError);
    // In order: an object, a pair too short, one too long, a number where a text belongs, and a
    // bare text instead of a pair.
    for (const char* text : {"{}", "[[\"a\"]]", "[[\"a\", \"b\", \"c\"]]", "[[\"a\", 1]]", "[\"a\"]"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(read_toc_file(dir.write("shape.json", text)), std::invalid_argument);
    }
    try {
        (void)read_toc_file(dir.write("abs.json", "[[\"a\", \"C:\\\\x\"]]"));
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        // RelPath rejects the absolute Windows-style directory with this message.
        EXPECT_STREQ(e.what(), "WindowsPath('C:/x') is not a relative path");
    }
    // The parent directory does not exist, so opening for writing fails.
    EXPECT_THROW(write_toc_file({}, dir.path() / "no-dir" / "toc.json"), fs::filesystem_error);
}

}  // namespace
}  // namespace core

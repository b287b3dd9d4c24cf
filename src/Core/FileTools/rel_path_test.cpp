/*
 * Tests RelPath and WindowsPathParts. A table of parsing and base cases is checked for each row's
 * text form or for the exact message of std::invalid_argument. Separate tests cover components,
 * equality and hashing, from_components, joining and the debug forms.
 */
#include "Core/FileTools/rel_path.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace core::filetools {
namespace {

// One row of the parsing table; when base is set, the relative_to constructor is used.
struct RelPathCase {
    const char* why;
    std::vector<std::string> pieces;
    std::optional<std::string> base;
    // The text form, or the message of the std::invalid_argument.
    std::string expected;
    // When true, expected is compared with the exception's message instead of str().
    bool fails = false;
};

// Turns the strings into PathPiece and picks the constructor the row asks for.
RelPath make(const RelPathCase& c) {
    std::vector<PathPiece> pieces(c.pieces.begin(), c.pieces.end());
    if (!c.base) return RelPath(pieces);
    // The base form takes an initializer list; the table uses at most two pieces with a base.
    if (pieces.size() == 1) return RelPath({pieces[0]}, *c.base);
    return RelPath({pieces[0], pieces[1]}, *c.base);
}

TEST(RelPathTest, ParsesByWindowsRules) {
    // The base rows show what counts as leading. Case and separators may differ, and the empty
    // base accepts any relative path. Drives and roots must match too, so the rooted C:\Root\x is
    // not under the drive-relative C:Root, and C:\x is not under the empty base.
    const std::vector<RelPathCase> cases = {
        {"backslash separates", {"a\\b"}, {}, "a/b"},
        {"slash separates", {"a/b"}, {}, "a/b"},
        {"'.' and repeated and trailing separators dropped", {"./a//b/"}, {}, "a/b"},
        {"mixed separators", {"a\\/b\\\\c"}, {}, "a/b/c"},
        {"pieces are joined", {"a", "b"}, {}, "a/b"},
        {"a piece may hold several components", {"a/b", "c\\d"}, {}, "a/b/c/d"},
        {"'..' stays, no normalisation", {"a/../b"}, {}, "a/../b"},
        {"leading '..' stays", {"..\\x"}, {}, "../x"},
        {"empty text is the empty path", {""}, {}, "."},
        {"'.' is the empty path", {"."}, {}, "."},
        {"only separators and dots", {"./.\\."}, {}, "."},
        {"case kept", {"Bin/A.dll"}, {}, "Bin/A.dll"},
        {"a colon past the second character is a name", {"ab:c"}, {}, "ab:c"},
        {"drive and root", {"C:\\x"}, {}, "WindowsPath('C:/x') is not a relative path", true},
        {"drive-relative", {"C:x"}, {}, "WindowsPath('C:x') is not a relative path", true},
        {"bare drive", {"C:"}, {}, "WindowsPath('C:') is not a relative path", true},
        {"backslash root", {"\\x"}, {}, "WindowsPath('/x') is not a relative path", true},
        {"slash root", {"/x"}, {}, "WindowsPath('/x') is not a relative path", true},
        {"UNC share", {"\\\\server\\share\\x"}, {}, "WindowsPath('//server/share/x') is not a relative path", true},
        {"UNC share with slashes",
         {"//server/share"},
         {},
         "WindowsPath('//server/share/') is not a relative path",
         true},
        {"a rooted later piece restarts", {"a", "\\b"}, {}, "WindowsPath('/b') is not a relative path", true},
        {"a later drive restarts", {"a", "D:b"}, {}, "WindowsPath('D:b') is not a relative path", true},
        {"quote in an absolute path", {"/it's"}, {}, "WindowsPath(\"/it's\") is not a relative path", true},
        {"base with other case", {"C:\\Root\\Sub\\f.txt"}, "c:\\root", "Sub/f.txt"},
        {"base with other separators", {"C:\\Root\\Sub\\f.txt"}, "C:/Root/", "Sub/f.txt"},
        {"base equal to the path", {"C:\\Root"}, "C:\\ROOT", "."},
        {"relative path and base", {"a/b/c"}, "A", "b/c"},
        {"joined pieces with a base", {"C:\\Root", "x/y"}, "C:\\", "Root/x/y"},
        {"empty base", {"a/b"}, "", "a/b"},
        {"base not leading",
         {"C:\\Root\\x"},
         "C:\\Other",
         "WindowsPath('C:/Root/x') is not in the subpath of WindowsPath('C:/Other')",
         true},
        {"other drive",
         {"C:\\Root\\x"},
         "D:\\Root",
         "WindowsPath('C:/Root/x') is not in the subpath of WindowsPath('D:/Root')",
         true},
        {"drive-relative base of a rooted path",
         {"C:\\Root\\x"},
         "C:Root",
         "WindowsPath('C:/Root/x') is not in the subpath of WindowsPath('C:Root')",
         true},
        {"base longer than the path",
         {"a"},
         "a/b",
         "WindowsPath('a') is not in the subpath of WindowsPath('a/b')",
         true},
        {"what follows the base is still checked",
         {"C:\\x"},
         "",
         "WindowsPath('C:/x') is not in the subpath of "
         "WindowsPath('.')",
         true},
    };
    for (const RelPathCase& c : cases) {
        // SCOPED_TRACE labels any failure with the row's why.
        SCOPED_TRACE(c.why);
        if (c.fails) {
            try {
                (void)make(c);
                // Reached only when make returned, so a row meant to fail that parses anyway is
                // reported.
                ADD_FAILURE() << "no error";
            } catch (const std::invalid_argument& e) {
                // The whole message is compared, so the quoting of repr and the slash form are
                // checked too; an exception of another type escapes and fails the test.
                EXPECT_EQ(e.what(), c.expected);
            }
        } else {
            EXPECT_EQ(make(c).str(), c.expected);
        }
    }
}

TEST(RelPathTest, ComponentsKeepDotDot) {
    // Components are compared rather than the text form, so ".." is shown kept as a component of
    // its own.
    EXPECT_EQ(RelPath("a/../b").components(), (std::vector<std::string>{"a", "..", "b"}));
    EXPECT_TRUE(RelPath(".").empty());
    EXPECT_TRUE(RelPath().empty());
    EXPECT_EQ(RelPath().str(), ".");
}

TEST(RelPathTest, EqualityAndHashingAreByExactComponents) {
    const RelPath ab("a\\b");
    EXPECT_EQ(ab, RelPath("a/b"));
    EXPECT_EQ(ab, RelPath("./a//b/"));
    EXPECT_EQ(ab, (RelPath{"a", "b"}));
    EXPECT_NE(RelPath("Bin/a.dll"), RelPath("bin/a.dll"));
    EXPECT_NE(RelPath("a"), RelPath("a/b"));

    // Three keys give two entries: Bin\a.dll equals Bin/a.dll, while bin/a.dll differs in case.
    std::unordered_set<RelPath> keys{RelPath("Bin/a.dll"), RelPath("bin/a.dll"), RelPath("Bin\\a.dll")};
    EXPECT_EQ(keys.size(), 2U);
    EXPECT_EQ(ab.hash(), RelPath("a/b").hash());
}

TEST(RelPathTest, FromComponentsChecksEachName) {
    // from_components accepts "..", as parsing does.
    EXPECT_EQ(RelPath::from_components({"a", "..", "b"}), RelPath("a/../b"));
    EXPECT_EQ(RelPath(RelPath::from_components({"x y"})).str(), "x y");
    for (const char* bad : {"", ".", "a/b", "a\\b"}) {
        SCOPED_TRACE(bad);
        // Each bad name follows a good one, so the check must reach every component, not only the
        // first.
        EXPECT_THROW(RelPath::from_components({"a", bad}), std::invalid_argument);
    }
}

TEST(RelPathTest, Joining) {
    EXPECT_EQ((RelPath("a") / RelPath("b\\c")).str(), "a/b/c");
    EXPECT_EQ((RelPath() / RelPath("x")).str(), "x");
    EXPECT_EQ((RelPath("x") / RelPath()).str(), "x");
    // A "." piece parses to the empty path, so joining adds nothing.
    EXPECT_EQ((RelPath("data") / ".").str(), "data");
    // The right side goes through RelPath's parsing, so a rooted piece throws.
    EXPECT_THROW((void)(RelPath("a") / "/b"), std::invalid_argument);

    const std::filesystem::path root = std::filesystem::path("root") / "dir";
    EXPECT_EQ(root / RelPath("sub\\f.txt"), std::filesystem::path("root") / "dir" / "sub" / "f.txt");
    // An empty RelPath leaves the root as it is.
    EXPECT_EQ(root / RelPath(), root);
    EXPECT_EQ(to_path(RelPath("a/b")), std::filesystem::path("a") / "b");
    EXPECT_EQ(to_path(RelPath()), std::filesystem::path("."));
}

TEST(RelPathTest, FilesystemPathsAndReprs) {
    EXPECT_EQ(RelPath(std::filesystem::path("a") / "b").str(), "a/b");
    EXPECT_EQ(RelPath("it's").repr(), "RelPath(\"it's\")");
    EXPECT_EQ(RelPath("a\\b").repr(), "RelPath('a/b')");
    EXPECT_EQ(WindowsPathParts::parse({"C:\\a", "b"}).as_posix(), "C:/a/b");
    // The later c:b names the same drive in other case, so its components are appended.
    EXPECT_EQ(WindowsPathParts::parse({"C:\\a", "c:b"}).as_posix(), "C:/a/b");
    // A rooted later piece keeps the drive but drops a.
    EXPECT_EQ(WindowsPathParts::parse({"C:\\a", "\\b"}).as_posix(), "C:/b");
}

}  // namespace
}  // namespace core::filetools

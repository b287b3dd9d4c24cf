/*
 * Checks that indent prefixes only lines with content across several kinds of line break, and runs
 * normal_code over a table of groups, margins, tabs and trailing whitespace.
 */
#include "Core/TextTools/indent.hpp"

#include <gtest/gtest.h>

namespace core::texttools {
namespace {

TEST(Indent, PrefixesOnlyLinesWithContent) {
    EXPECT_EQ(indent("a\n\nb", "  "), "  a\n\n  b");
    EXPECT_EQ(indent("a\n \t\nb\n", "> "), "> a\n \t\n> b\n");
    EXPECT_EQ(indent("a\r\nb\rc", "-"), "-a\r\n-b\r-c");
    EXPECT_EQ(indent("", "-"), "");
    EXPECT_EQ(indent("\xc2\xa0\nx", "-"), "\xc2\xa0\n-x");  // no-break space counts as whitespace
}

TEST(NormalCode, Table) {
    struct Case {
        const char* why;
        std::string text, indentation, expected;
    };
    // Third case: 6 spaces give the indentation "  " plus the 2 left over, "    a", and 4 spaces
    // give "  b"; their common margin of two spaces is then cut.
    const Case cases[] = {
        {"help text of the docs", "\n    Usage:\n\n        tool run\n    \n", "    ", "Usage:\n\n    tool run"},
        {"groups become the indentation string", "\n    a\n        b\n", "\t", "a\n\tb"},
        {"spaces after the last group stay", "      a\n    b", "  ", "  a\nb"},
        {"tab and space do not match", "  \ta\n   b", "    ", "\ta\n b"},
        {"trailing whitespace removed", "x  \n y\t\n", "    ", "x\n y"},
        {"only line feeds", "\n\n", "    ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normal_code(c.text, c.indentation), c.expected) << c.why;
}

}  // namespace
}  // namespace core::texttools

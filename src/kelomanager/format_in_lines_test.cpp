/*
 * Checks format_in_lines against a table of counts and line limits over generated file names, plus
 * one call that sets every optional argument.
 */
#include "kelomanager/format_in_lines.hpp"

#include <gtest/gtest.h>

namespace kelomanager {
namespace {

// Names f1 to fn, numbered from 1 so that they match lines(from, to).
std::vector<std::string> files(std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i <= n; ++i) out.push_back("f" + std::to_string(i));
    return out;
}

// The expected item lines for f<from> to f<to>, each after a line break and the default four-blank
// indent.
std::string lines(std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i <= to; ++i) out += "\n    f" + std::to_string(i);
    return out;
}

TEST(FormatInLines, CountsAndCutsTheList) {
    struct Case {
        std::optional<std::string> prefix;
        std::size_t count;
        std::optional<std::size_t> max;
        std::string expected;
    };
    const std::string failed = "Failed to decompress:";
    for (const Case& c : {
             // The cases cover one item (singular noun), exactly the limit, one and several over
             // it, limits of 2 and 1, no limit without a prefix, and an empty prefix with no
             // items.
             Case{failed, 1, 20, "Failed to decompress: 1 file:" + lines(1, 1)},
             Case{failed, 3, 20, "Failed to decompress: 3 files:" + lines(1, 3)},
             Case{failed, 20, 20, "Failed to decompress: 20 files:" + lines(1, 20)},
             Case{failed, 21, 20, "Failed to decompress: 21 files:" + lines(1, 19) + "\n    and 2 files more"},
             Case{failed, 25, 20, "Failed to decompress: 25 files:" + lines(1, 19) + "\n    and 6 files more"},
             Case{failed, 3, 2, "Failed to decompress: 3 files:" + lines(1, 1) + "\n    and 2 files more"},
             Case{failed, 5, 1, "Failed to decompress: 5 files"},
             Case{std::nullopt, 2, std::nullopt, "2 files:" + lines(1, 2)},
             Case{"", 0, 20, "0 files:"},
         }) {
        EXPECT_EQ(format_in_lines(c.prefix, files(c.count), ":", c.max, "file"), c.expected)
            << c.count << " max " << c.max.value_or(0);
    }
    // A custom plural replaces the noun's plural both in the count and in the closing line, and
    // the tab indent and " -" delimiter appear exactly as given.
    EXPECT_EQ(format_in_lines("Got", {"a", "b", "c"}, " -", 2, "entry", "entries!", "\t"),
              "Got 3 entries! -\n\ta\n\tand 2 entries! more");
}

}  // namespace
}  // namespace kelomanager

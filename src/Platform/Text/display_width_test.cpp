/*
 * Table tests for display_width and expand_tabs. Each row carries a label that is streamed into
 * its failure message.
 */
#include "Platform/Text/display_width.hpp"

#include <gtest/gtest.h>

#include <string>

namespace platform::text {
namespace {

// The literal "a\x1b" "7b" is split because a hex escape takes every hex digit that follows it, so
// "\x1b7" would become a single different character. The hyperlink row counts only the four
// letters of "link", since both OSC 8 sequences take no room.
TEST(DisplayWidth, CountsCodePointsOutsideEscapeSequences) {
    const struct {
        std::string text;
        std::size_t width;
        const char* why;
    } cases[] = {
        {"", 0, "empty"},
        {"plain", 5, "ASCII"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", 7, "one column a code point, whatever its length"},
        {"\x1b[31;1mred\x1b[0m", 3, "SGR takes no room"},
        {"\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\", 4, "a hyperlink takes the room of its text"},
        {"a\x1bMb", 2, "two-character escape"},
        {"a\x1b"
         "7b",
         4, "an ESC that starts no sequence is shown"},
        {"ab\x1b[3", 2, "an incomplete sequence at the end"},
        {"a\x80\x80z", 4, "each ill-formed sequence shows as one U+FFFD"},
        {"\xE2\x82z", 2, "a cut sequence is one"},
    };
    for (const auto& c : cases) EXPECT_EQ(display_width(c.text), c.width) << c.why;
}

// For the code-point row, two é are four bytes but only two columns, so a tab size of 4 needs two
// spaces.
TEST(ExpandTabs, GoesToTheNextMultipleCountingCodePointsPerLine) {
    const struct {
        std::string text;
        std::size_t tab_size;
        std::string expected;
        const char* why;
    } cases[] = {
        {"\tx", 8, "        x", "from the line start"},
        {"abc\tx", 4, "abc x", "to the next multiple"},
        {"abcd\tx", 4, "abcd    x", "a full tab after a multiple"},
        {"\xC3\xA9\xC3\xA9\tx", 4, "\xC3\xA9\xC3\xA9  x", "columns are code points, not bytes"},
        {"ab\n\tx", 4, "ab\n    x", "each line counts from its start"},
        {"no tabs", 8, "no tabs", "unchanged"},
    };
    for (const auto& c : cases) EXPECT_EQ(expand_tabs(c.text, c.tab_size), c.expected) << c.why;
}

}  // namespace
}  // namespace platform::text

/*
 * Table-driven tests for splitting chunks, expanding tabs and checking chunks. Each case carries
 * the reason shown when it fails.
 */
#include "velkor/detail/vq/line_chunks.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vq {
namespace {

// The views are copied into strings so they compare directly with the expected vectors.
std::vector<std::string> chunks_of(std::string_view text) {
    std::vector<std::string> out;
    for (const auto chunk : split_line_chunks(text)) out.emplace_back(chunk);
    return out;
}

TEST(SplitLineChunks, EveryBoundaryEndsAChunkAndStaysWithIt) {
    struct Case {
        std::string text;
        std::vector<std::string> chunks;
        const char* why;
    };
    // Worked cases: "a\r\r\n" has a lone CR and then a CR LF pair, and a lone lead byte such as
    // "\xc2" at the end is kept as ordinary text.
    const std::vector<Case> cases = {
        {"", {}, "empty text gives no chunks"},
        {"abc", {"abc"}, "a last piece without a boundary is a chunk"},
        {"a\nb\n", {"a\n", "b\n"}, "LF"},
        {"a\r\nb", {"a\r\n", "b"}, "CR LF is one boundary"},
        {"a\rb", {"a\r", "b"}, "a lone CR"},
        {"\n\n", {"\n", "\n"}, "empty lines"},
        {"a\r\r\n", {"a\r", "\r\n"}, "CR then CR LF"},
        {"a\vb\fc\x1c"
         "d\x1d"
         "e\x1e"
         "f",
         {"a\v", "b\f", "c\x1c", "d\x1d", "e\x1e", "f"},
         "VT FF and 0x1C-0x1E"},
        {"a\x1f"
         "b",
         {"a\x1f"
          "b"},
         "0x1F is no boundary"},
        {"a\xc2\x85"
         "b",
         {"a\xc2\x85", "b"},
         "NEL"},
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9"
         "c",
         {"a\xe2\x80\xa8", "b\xe2\x80\xa9", "c"},
         "LINE and PARAGRAPH SEPARATOR"},
        {"a\xe2\x80\xaa"
         "b",
         {"a\xe2\x80\xaa"
          "b"},
         "a neighbour of the separators is not one"},
        {"\xc2", {"\xc2"}, "a truncated sequence at the end"},
    };
    for (const auto& c : cases) EXPECT_EQ(chunks_of(c.text), c.chunks) << c.why;
}

TEST(ExpandTabs, BodyTabsGoToTheNextMultipleOfFourAndTrailingWhitespaceStays) {
    struct Case {
        std::string in;
        std::string out;
        const char* why;
    };
    // "abc\td": the tab sits at column 3, so one space reaches column 4. "\tx \t\n": the body
    // "\tx" becomes "    x", and " \t\n" is kept.
    const std::vector<Case> cases = {
        {"a\tb", "a   b", "one character then a tab"},
        {"a\tb\n", "a   b\n", "the line feed is kept"},
        {"\tx \t\n", "    x \t\n", "trailing space and tab stay unchanged"},
        {"abcd\te", "abcd    e", "a tab at a multiple of four gives four spaces"},
        {"abc\td", "abc d", "one space"},
        {"\t\t\n", "\t\t\n", "a chunk of whitespace only is unchanged"},
        {"\xc3\xa9\tx", "\xc3\xa9   x", "columns count characters, not bytes"},
        {"a\tb\xc2\xa0", "a   b\xc2\xa0", "NO-BREAK SPACE is trailing whitespace"},
        {"a\tb\xe3\x80\x80\t", "a   b\xe3\x80\x80\t", "IDEOGRAPHIC SPACE is trailing whitespace"},
        {"no tabs", "no tabs", "nothing to do"},
    };
    for (const auto& c : cases) EXPECT_EQ(expand_tabs(c.in), c.out) << c.why;
}

// Only line feeds are checked: a CR in the middle and an empty chunk both pass.
TEST(CheckLineChunk, ALineFeedIsAllowedOnlyAtTheEnd) {
    EXPECT_NO_THROW(check_line_chunk("abc\n"));
    EXPECT_NO_THROW(check_line_chunk("a\rb"));
    EXPECT_NO_THROW(check_line_chunk(""));
    EXPECT_THROW(check_line_chunk("a\nb"), std::logic_error);
    EXPECT_THROW(check_line_chunk("\n\n"), std::logic_error);
}

}  // namespace
}  // namespace vq

/*
 * Tests for elide_middle, for re-joining chunks into lines and for overwriting adjacent matching
 * lines, with each result drained through collect.
 */
#include "velkor/detail/vq/line_tools.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vq {
namespace {

TEST(ElideMiddle, KeepsBothEndsAroundTheDots) {
    struct Case {
        std::string line;
        std::int64_t width;
        std::string shown;
    };
    // Width 5 leaves 2 for text, so keep = 1 and tail = 1 give "a...l". Width 4 gives keep = 0 and
    // tail = 1, so "...l".
    const std::vector<Case> cases = {
        {"abcdefghijkl", 10, "abc...ijkl"},  // the tail gets the extra character
        {"abcdefghijkl", 11, "abcd...ijkl"},
        {"abcdefghijkl", 5, "a...l"},
        {"abcdefghijkl", 4, "...l"},
        {"abcdefghijkl", 3, "..."},
        {"abcdefghijkl", 0, ""},
        {"abcdefghijkl", -2, ""},
        {"abc", 3, "..."},  // a width of at most the dots gives dots, even for a short line
        {"abcdefghijkl", 12, "abcdefghijkl"},
        {"\x1b[1mabc\x1b[0m", 5, "abc"},  // ANSI sequences go, also when nothing is cut
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa9\xc3\xa8", 5, "\xc3\xa4...\xc3\xa8"},  // characters, not bytes
    };
    for (const auto& c : cases) EXPECT_EQ(elide_middle(c.line, c.width), c.shown) << c.line << " @" << c.width;
}

TEST(LineChunksToLines, JoinsPiecesIntoLinesAndStopsAtAnEmptyChunk) {
    bool read_e = false;
    // Reading stops at the empty chunk, so "e" is never fetched and read_e stays false.
    std::vector<std::string> chunks = {"ab", "c\nd", "", "e"};
    std::size_t next = 0;
    const TextSource source = [&]() -> std::optional<std::string> {
        if (next >= chunks.size()) return std::nullopt;
        if (chunks[next] == "e") read_e = true;
        return chunks[next++];
    };
    EXPECT_EQ(collect(line_chunks_to_lines(source)), (std::vector<std::string>{"abc\n", "d\n"}));
    EXPECT_FALSE(read_e);

    // "10%\r20%\r" waits in pending until "done\r\n" ends the line, and the last piece "x" is
    // given a line feed.
    EXPECT_EQ(collect(line_chunks_to_lines(text_source({"10%\r20%\r", "done\r\nx"}))),
              (std::vector<std::string>{"10%\r20%\rdone\r\n", "x\n"}))
        << "a lone CR stays inside its line";
    EXPECT_TRUE(collect(line_chunks_to_lines(text_source({}))).empty());
}

TEST(OverwriteAdjacentLines, MatchingNeighboursShareOneConsoleLine) {
    const TextPredicate progress = [](const std::string& line) { return line.starts_with("p"); };
    // The text that erase_in_line is expected to produce when erasing from the current position,
    // after the CR.
    const std::string erase = "\r\x1b[0K";
    EXPECT_EQ(collect(overwrite_adjacent_lines(text_source({"a\n", "p1\n", "p2\n", "b\n"}), progress)),
              (std::vector<std::string>{"a\n", "p1", erase + "p2", "\nb\n"}));
    EXPECT_EQ(collect(overwrite_adjacent_lines(text_source({"a\n", "p1\n"}), progress)),
              (std::vector<std::string>{"a\n", "p1", "\n"}))
        << "a final matching line gets its line feed on its own";
    // Building the source reads nothing. The error is raised by the call that reaches the line.
    const TextSource bad = overwrite_adjacent_lines(text_source({"no line feed"}), progress);
    EXPECT_THROW(bad(), std::logic_error);
}

}  // namespace
}  // namespace vq

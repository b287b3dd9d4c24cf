/*
 * Tests AnsiStripper on sequences that are whole or cut across feeds, and tests the colour
 * decision from whether the stream is a terminal and from NO_COLOR and FORCE_COLOR.
 */
#include <gtest/gtest.h>

#include "Core/CmdLine/ansi_output.hpp"

namespace core::cmdline {
namespace {

// The "keep\x1b" "7this" case is split into two literals because a hex escape takes every hex
// digit that follows, so "\x1b7" would be a single escape. ESC followed by 7 is expected to pass
// through unchanged.
TEST(AnsiStripper, RemovesSequencesEvenWhenCutBetweenWrites) {
    struct Case {
        std::vector<std::string> pieces;
        std::string expected;
    } cases[] = {
        {{"\x1b[31;1mred\x1b[0m"}, "red"},
        {{"\x1b[3", "1;1mre", "d\x1b", "[0m"}, "red"},
        {{"a\x1b[?25lb\x1b[!pc"}, "abc"},
        {{"keep\x1b"
          "7this"},
         "keep\x1b"
         "7this"},
        {{"\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\ end"}, "link end"},
        {{"\x1b]8;;http://x\x07li", "nk\x1b]8;;\x07"}, "link"},
        {{"\x1b]8;;a\nb"}, "8;;a\nb"},
    };
    for (const auto& c : cases) {
        AnsiStripper stripper;
        std::string out;
        // All pieces of a case go to one stripper in order, so a sequence held back from one piece
        // is completed by the next.
        for (const auto& piece : c.pieces) out += stripper.feed(piece);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(AnsiOutput, ColourDecision) {
    EXPECT_TRUE(keeps_ansi(true, std::nullopt, std::nullopt));
    EXPECT_FALSE(keeps_ansi(false, std::nullopt, std::nullopt));
    EXPECT_FALSE(keeps_ansi(true, std::string("1"), std::nullopt));  // NO_COLOR wins even on a terminal
    EXPECT_TRUE(keeps_ansi(false, std::nullopt, std::string("1")));  // FORCE_COLOR off a terminal
    EXPECT_TRUE(keeps_ansi(true, std::string(""), std::nullopt));    // empty values do not count
    EXPECT_FALSE(keeps_ansi(false, std::string("1"), std::string("1")));
}

}  // namespace
}  // namespace core::cmdline

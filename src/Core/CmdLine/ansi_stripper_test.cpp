#include "Core/CmdLine/ansi_stripper.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core::cmdline {
namespace {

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
        {{"a\x1b[3", "\x01mb"}, "a\x1b[3\x01mb"},  // not a sequence: stays whole, as strip_ansi keeps it
    };
    for (const auto& c : cases) {
        AnsiStripper stripper;
        std::string out;
        for (const auto& piece : c.pieces) out += stripper.feed(piece);
        EXPECT_EQ(out, c.expected);
    }
}

// NO_COLOR on a terminal: colours and styles go, but a progress bar must still be able to
// redraw its line, move up to the lines above and erase itself.
TEST(AnsiStripper, RemovingStylesKeepsCursorEraseAndHyperlinkSequences) {
    struct Case {
        std::vector<std::string> pieces;
        std::string expected;
    } cases[] = {
        {{"\x1b[31;1mred\x1b[0m \x1b[38:5:208mo\x1b[m"}, "red o"},
        {{"\x1b[3", "1;1mre", "d\x1b", "[0m"}, "red"},
        {{"\rbar\x1b[K\r\x1b[2K\x1b[1A\x1b[2K"}, "\rbar\x1b[K\r\x1b[2K\x1b[1A\x1b[2K"},
        {{"\x1b[?25l\x1b[1", "A\x1b[?25h"}, "\x1b[?25l\x1b[1A\x1b[?25h"},
        {{"\x1b]8;;http://x\x1b\\\x1b[4mlink\x1b[0m\x1b]8;;\x1b\\"}, "\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\"},
        {{"\x1b", "M\x1b", "7x"},
         "\x1bM\x1b"
         "7x"},
    };
    for (const auto& c : cases) {
        AnsiStripper stripper(AnsiRemoval::styles);
        std::string out;
        for (const auto& piece : c.pieces) out += stripper.feed(piece);
        EXPECT_EQ(out, c.expected);
    }
}

}  // namespace
}  // namespace core::cmdline

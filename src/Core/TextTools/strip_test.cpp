/*
 * Tests strip_ansi on a table that mixes hyperlinks, CSI sequences and single-character escapes,
 * then tests strip_osc and strip_ansi_sequences on their own to show what each step leaves. Each
 * case carries a reason string that is printed when it fails.
 */
#include "Core/TextTools/strip.hpp"

#include <gtest/gtest.h>

namespace core::texttools {
namespace {

// One row: why names the case in failure output, input goes through the function under test, and
// expected is the exact result.
struct Case {
    const char* why;
    std::string input;
    std::string expected;
};

TEST(StripAnsi, Table) {
    const std::string E = "\x1b";
    // ESC "7" stays because '7' lies outside 0x40-0x5F. "ESC [3\x01m" stays because \x01 is
    // neither a parameter, intermediate nor final byte. In the line-feed link, strip_osc finds no
    // match because no part may span a line, so only the ESC "]" pairs are removed and the BEL
    // terminators remain.
    const Case cases[] = {
        {"SGR with parameters", E + "[31;1mred" + E + "[0m", "red"},
        {"private parameter (cursor hide)", E + "[?25lx", "x"},
        {"intermediate byte (soft reset)", E + "[!py", "y"},
        {"digit after ESC is no C1 control (save cursor)", E + "7z", E + "7z"},
        {"C1 control ESC M", E + "Mz", "z"},
        {"incomplete CSI stays", E + "[31", E + "[31"},
        {"CSI with a byte outside every class stays", E + "[3\x01m", E + "[3\x01m"},
        {"lone ESC at the end", "a" + E, "a" + E},
        {"link with BEL terminators", E + "]8;;http://x\x07text" + E + "]8;;\x07!", "text!"},
        {"link with ESC backslash terminators", E + "]8;id=1;http://x" + E + "\\te;xt" + E + "]8;;" + E + "\\",
         "te;xt"},
        {"styled link text keeps only the text",
         E + "]8;;u" + E + "\\" + E + "[4mt" + E + "[0m" + E + "]8;;" + E + "\\", "t"},
        {"two links on one line",
         E +
             "]8;;a\x07"
             "A" +
             E + "]8;;\x07 " + E +
             "]8;;b\x07"
             "B" +
             E + "]8;;\x07",
         "A B"},
        {"link text with a line feed: only ESC ] pairs go",
         E +
             "]8;;u\x07"
             "a\nb" +
             E + "]8;;\x07",
         "8;;u\x07"
         "a\nb8;;\x07"},
        {"multibyte text untouched", "\xc3\xa9" + E + "[1m\xe2\x82\xac", "\xc3\xa9\xe2\x82\xac"},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_ansi(c.input), c.expected) << c.why;
}

TEST(StripOsc, KeepsOtherSequencesAndLeavesBrokenLinks) {
    const std::string E = "\x1b";
    // In the lazy case, the first closing sequence ends the link, so "b" and the second closing
    // sequence are kept. In the failed-start case, the first opener has no ';' before the line
    // feed, so the search goes on from the next byte and still strips the later link.
    const Case cases[] = {
        {"SGR inside link text stays", E + "]8;;u\x07" + E + "[1mt" + E + "]8;;\x07", E + "[1mt"},
        {"no closing sequence", E + "]8;;u\x07text", E + "]8;;u\x07text"},
        {"closing sequence without terminator", E + "]8;;u\x07t" + E + "]8;;", E + "]8;;u\x07t" + E + "]8;;"},
        {"no ';' after the params", E + "]8u\x07t", E + "]8u\x07t"},
        {"lazy text ends at the first closing sequence",
         E +
             "]8;;u\x07"
             "a" +
             E +
             "]8;;\x07"
             "b" +
             E + "]8;;\x07",
         "ab" + E + "]8;;\x07"},
        {"a failed start does not hide a later link", E + "]8;x\n" + E + "]8;;u\x07t" + E + "]8;;\x07", E + "]8;x\nt"},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_osc(c.input), c.expected) << c.why;
}

TEST(StripAnsiSequences, DoesNotKnowHyperlinks) {
    // Each ESC "]" and ESC "\" pair is removed as a two-character escape, which leaves "8;;u", "t"
    // and "8;;".
    EXPECT_EQ(strip_ansi_sequences("\x1b]8;;u\x1b\\t\x1b]8;;\x1b\\"), "8;;ut8;;");
}

}  // namespace
}  // namespace core::texttools

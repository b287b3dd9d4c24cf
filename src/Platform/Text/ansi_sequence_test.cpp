/*
 * Checks the scan result, kind and length that scan_ansi_sequence reports for each kind of
 * sequence, for texts that stop partway through a sequence, and for ESCs that start none. It also
 * checks which sequences is_sgr accepts. Several inputs carry bytes after the sequence, which
 * shows that the length stops at the sequence's end.
 */
#include "Platform/Text/ansi_sequence.hpp"

#include <gtest/gtest.h>

#include <string>

namespace platform::text {
namespace {

TEST(AnsiSequence, ReadsEachKindAndTellsIncompleteFromText) {
    using S = AnsiScan;
    using K = AnsiKind;
    const struct {
        std::string text;
        AnsiScan scan;
        AnsiKind kind;
        std::size_t length;
        const char* why;
    } cases[] = {
        {"\x1b[31;1mred", S::Sequence, K::Csi, 7, "SGR"},
        {"\x1b[?25lx", S::Sequence, K::Csi, 6, "private parameter"},
        {"\x1b[!py", S::Sequence, K::Csi, 4, "intermediate byte"},
        {"\x1b[2K", S::Sequence, K::Csi, 4, "erase line"},
        {"\x1b[31", S::Incomplete, K::Csi, 4, "text ends before the final byte"},
        {"\x1b[3\x01m", S::NotASequence, K::Csi, 1, "a byte outside every class"},
        {"\x1b[!1m", S::NotASequence, K::Csi, 1, "a parameter after an intermediate"},
        {"\x1bMz", S::Sequence, K::Escape, 2, "two-character escape"},
        {"\x1b\\", S::Sequence, K::Escape, 2, "string terminator alone"},
        {"\x1b"
         "7z",
         S::NotASequence, K::Escape, 1, "a digit after ESC"},
        {"\x1b", S::Incomplete, K::Escape, 1, "ESC at the end"},
        {"\x1b]8;;http://x\x07text", S::Sequence, K::Osc, 14, "OSC ended by BEL"},
        {"\x1b]8;;u\x1b\\t", S::Sequence, K::Osc, 8, "OSC ended by ESC backslash"},
        {"\x1b]8;;u\x1bxy\x07", S::Sequence, K::Osc, 10, "another ESC inside an OSC"},
        {"\x1b]8;;u", S::Incomplete, K::Osc, 6, "OSC not ended yet"},
        {"\x1b]8;;u\x1b", S::Incomplete, K::Osc, 7, "OSC ends with ESC"},
        {"\x1b]8;;a\nb\x07", S::Sequence, K::Escape, 2, "a line feed breaks an OSC: ESC ] alone"},
    };
    for (const auto& c : cases) {
        const AnsiSequence sequence = scan_ansi_sequence(c.text);
        EXPECT_EQ(sequence.scan, c.scan) << c.why;
        EXPECT_EQ(sequence.kind, c.kind) << c.why;
        EXPECT_EQ(sequence.length, c.length) << c.why;
    }
}

TEST(AnsiSequence, SgrIsAColourOrStyleAlone) {
    // "\x1b[?1m" and "\x1b[1A" are complete CSIs but fail SGR, one on "?" and the other on its
    // final byte. "\x1b[31" fails because it is Incomplete, and the OSC fails because of its kind.
    const struct {
        std::string text;
        bool sgr;
    } cases[] = {
        {"\x1b[31;1m", true}, {"\x1b[m", true},   {"\x1b[38:5:208m", true}, {"\x1b[?1m", false},
        {"\x1b[1A", false},   {"\x1b[!m", false}, {"\x1b[31", false},       {"\x1b]8;;m\x07", false},
    };
    for (const auto& c : cases) EXPECT_EQ(scan_ansi_sequence(c.text).is_sgr(), c.sgr) << c.text.substr(1);
    // parameters is a view into the scanned text and excludes "[" and "m".
    const AnsiSequence sequence = scan_ansi_sequence("\x1b[38;5;208mx");
    EXPECT_EQ(sequence.parameters, "38;5;208");
    EXPECT_EQ(sequence.final_byte, 'm');
}

}  // namespace
}  // namespace platform::text

/*
 * Pins down which characters are line breaks and which are whitespace, and how trailing whitespace
 * is stripped around ill-formed bytes.
 */
#include "Platform/Text/whitespace.hpp"

#include <gtest/gtest.h>

#include <string>

namespace platform::text {
namespace {

// Each text except the cut sequence ends in x, so the measured character is followed by more text.
// whitespace_length takes one code point, hence 1 for CR LF.
TEST(Whitespace, LineBreaksAndSpacesOfEveryLength) {
    const struct {
        std::string text;
        std::size_t line_break;
        std::size_t whitespace;
        const char* why;
    } cases[] = {
        {"\r\nx", 2, 1, "CR LF is one break; CR alone is the space"},
        {"\rx", 1, 1, "CR"},
        {"\nx", 1, 1, "LF"},
        {"\x1cx", 1, 1, "file separator"},
        {"\x1fx", 0, 1, "unit separator: a space, no break"},
        {" x", 0, 1, "space"},
        {"\xC2\x85x", 2, 2, "NEL"},
        {"\xC2\xA0x", 0, 2, "no-break space"},
        {"\xE2\x80\xA8x", 3, 3, "LINE SEPARATOR"},
        {"\xE2\x80\x8Ax", 0, 3, "HAIR SPACE"},
        {"\xE3\x80\x80x", 0, 3, "IDEOGRAPHIC SPACE"},
        {"\xE2\x80\x8Bx", 0, 0, "ZERO WIDTH SPACE is no whitespace"},
        {"\xC2", 0, 0, "a cut sequence is neither"},
        {"x", 0, 0, "a letter"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line_break_length(c.text, 0), c.line_break) << c.why;
        EXPECT_EQ(whitespace_length(c.text, 0), c.whitespace) << c.why;
    }
}

TEST(Whitespace, TrailingWhitespaceGoesAndIllFormedBytesStay) {
    // Stripping stops at the last non-whitespace step. Ideographic space, CR and LF go, and so
    // does a text of only blanks. C2 counts as content, and leading whitespace stays.
    EXPECT_EQ(without_trailing_whitespace("a b \t\xE3\x80\x80\r\n"), "a b");
    EXPECT_EQ(without_trailing_whitespace(" \t "), "");
    EXPECT_EQ(without_trailing_whitespace("a\xC2 "), "a\xC2");
    EXPECT_EQ(without_trailing_whitespace("\xE3\x80\x80z"), "\xE3\x80\x80z");
}

}  // namespace
}  // namespace platform::text

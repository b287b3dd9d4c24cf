/*
 * Tests the colour styles: each named function against its exact escape text, `style_of` against
 * the same rows, the text form of non-string values, nested styling and the full listing of the
 * table.
 */
#include "Core/CmdLine/colors.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace core::cmdline {
namespace {

TEST(Colors, EveryStyleFunctionWritesItsParametersAndTheFullReset) {
    struct Case {
        Style style;
        std::string expected;
    };
    const Case cases[] = {
        {bold, "\x1b[1mx\x1b[0m"},       {black, "\x1b[30mx\x1b[0m"},       {red, "\x1b[31;1mx\x1b[0m"},
        {dark_red, "\x1b[31mx\x1b[0m"},  {green, "\x1b[32;1mx\x1b[0m"},     {dark_green, "\x1b[32mx\x1b[0m"},
        {yellow, "\x1b[33;1mx\x1b[0m"},  {dark_yellow, "\x1b[33mx\x1b[0m"}, {blue, "\x1b[34;1mx\x1b[0m"},
        {dark_blue, "\x1b[34mx\x1b[0m"}, {magenta, "\x1b[35;1mx\x1b[0m"},   {dark_magenta, "\x1b[35mx\x1b[0m"},
        {cyan, "\x1b[36;1mx\x1b[0m"},    {dark_cyan, "\x1b[36mx\x1b[0m"},   {white, "\x1b[37;1mx\x1b[0m"},
        {gray, "\x1b[37mx\x1b[0m"},      {dark_gray, "\x1b[30;1mx\x1b[0m"},
    };
    // Row i of `cases` must match ALL_COLORS[i], so the second check ties each named function to
    // `style_of` of the same member.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].style("x"), cases[i].expected) << "row " << i;
        EXPECT_EQ(style_of(ALL_COLORS[i])("x"), cases[i].expected) << "row " << i;
    }
}

TEST(Colors, UsesTheValuesTextForm) {
    EXPECT_EQ(bold(""), "\x1b[1m\x1b[0m");
    EXPECT_EQ(green(42), "\x1b[32;1m42\x1b[0m");
    // A null value's text form is "None", as the expected output shows.
    EXPECT_EQ(dark_gray(platform::Value()), "\x1b[30;1mNone\x1b[0m");
    EXPECT_EQ(blue(platform::List{1, "a"}), "\x1b[34;1m[1, 'a']\x1b[0m");
}

TEST(Colors, NestedStyleEndsWithTheFullReset) {
    // The inner reset ends the outer style too: the trailing text is unstyled.
    EXPECT_EQ(bold("a" + red("b") + "c"), "\x1b[1ma\x1b[31;1mb\x1b[0mc\x1b[0m");
}

TEST(Colors, DisplayAllColorsListsTheTableInOrder) {
    std::ostringstream out;
    display_all_colors(out);
    const std::string text = out.str();
    // The first 40 bytes cover exactly the Bold line (4+10+4+1 = 19) and the Black line (5+11+4+1
    // = 21).
    EXPECT_EQ(text.substr(0, 40), "\x1b[1mColor.Bold\x1b[0m\n\x1b[30mColor.Black\x1b[0m\n");
    EXPECT_NE(text.find("\x1b[31mColor.DarkRed\x1b[0m\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\x1b[30;1mColor.DarkGray\x1b[0m\n"));
    // One newline per member of the table: 17.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 17);
}

}  // namespace
}  // namespace core::cmdline

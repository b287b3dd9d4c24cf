/*
 * Compares whole outputs, escape sequences included: values shown literally inside markup, plain
 * text without colour, hyperlinks, themes, base styles and end text, the exceptions that pass
 * through, pretty-printing of non-text values, and format_function_call with and without wrapping.
 */
#include "Core/TextTools/rich_format.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "Core/TextTools/strip.hpp"
#include "Platform/Term/style.hpp"

namespace core::texttools {
namespace {

const std::string ESC = "\x1b";
const std::string RESET = "\x1b[0m";

TEST(RichFormat, TextValuesAreShownLiterally) {
    // The value "[red]" is escaped before the markup is parsed, so it prints as text and opens no
    // style.
    EXPECT_EQ(rich_format("[b]x[/b] {}", {"[red]"}), ESC + "[1mx" + RESET + " [red]");
    EXPECT_EQ(rich_format("[b]{}[/b]", {"C:\\dir\\"}), ESC + "[1mC:\\dir\\" + RESET);
    EXPECT_EQ(rich_format("{p}", {}, {}, {{"p", platform::Path("/x/[/b]")}}), "/x/[/b]");
    // The single argument is itself a list, so its text form, quotes and brackets included, is
    // what gets escaped and shown.
    EXPECT_EQ(rich_format("{}", platform::List{platform::Value(platform::List{"[b]"})}), "['[b]']");
    // The specification pads the value before it is escaped, so "[x" becomes "  [x" and is still
    // shown literally.
    EXPECT_EQ(rich_format("[b]{:>4}[/b]", {"[x"}), ESC + "[1m  [x" + RESET);
}

TEST(RichFormat, ColourOffGivesPlainText) {
    EXPECT_EQ(rich_format("[b green]test_value[/]", {}, {.no_color = true}), "test_value");
    EXPECT_EQ(rich_format("[b green]test_value[/]", {}, {.force_terminal = false}), "test_value");
    // Sequences inside values go too.
    EXPECT_EQ(rich_format("{}", {"\x1b[31mred\x1b[0m"}, {.no_color = true}), "red");
}

TEST(RichFormat, FileSourceText) {
    const std::string s = "c:\\cfg\\app-logging.yaml:3:5";
    // The link markup becomes an OSC 8 hyperlink sequence around the underlined blue text;
    // stripping ANSI leaves only the words.
    EXPECT_EQ(
        rich_format("from [underline blue][link=editfile://{s}]{s}[/link][/]", {}, {}, {{"s", s}}),
        "from " + ESC + "]8;;editfile://" + s + ESC + "\\" + ESC + "[4;34m" + s + RESET + ESC + "]8;;" + ESC + "\\");
    EXPECT_EQ(strip_ansi(rich_format("from [underline blue][link=editfile://{s}]{s}[/link][/]", {}, {}, {{"s", s}})),
              "from " + s);
}

TEST(RichFormat, ThemeStyleAndEnd) {
    EXPECT_EQ(rich_format("[error]x[/]", {}, {.theme = {{"error", "underline"}}}), ESC + "[4mx" + RESET);
    // The base style "error" renders as 1;31 here, and the hot span adds italic on top of it,
    // giving 1;3;31.
    EXPECT_EQ(rich_format("a [hot]b[/hot]", {}, {.theme = {{"hot", "italic"}}, .style = "error"}),
              ESC + "[1;31ma " + RESET + ESC + "[1;3;31mb" + RESET);
    EXPECT_EQ(rich_format("x", {}, {.end = "\n"}), "x\n");
    EXPECT_EQ(rich_format("[OPTIONS] [+]"), "[OPTIONS] [+]");
}

TEST(RichFormat, ErrorsPropagate) {
    EXPECT_THROW(rich_format("[b]x[/i]"), platform::term::MarkupError);
    EXPECT_THROW(rich_format("x", {}, {.theme = {{"bad", "purple"}}}), platform::term::MarkupError);
    EXPECT_THROW(rich_format(platform::Value(3), {1}), std::logic_error);
    // "{}" with no positional values throws out_of_range from format_fields, not a markup error.
    EXPECT_THROW(rich_format("{}"), std::out_of_range);
}

TEST(RichFormat, NonTextFormatIsPrettyPrinted) {
    const platform::Value m = platform::Mapping{{"a", 1}, {"b", platform::List{"x", "y"}}};
    EXPECT_EQ(rich_format(m), "{'a': 1, 'b': ['x', 'y']}");  // no highlight by default
    // Width 12 is too narrow for the one-line form, so each level breaks onto its own lines,
    // indented by 4.
    EXPECT_EQ(rich_format(m, {}, {.width = 12}), "{\n    'a': 1,\n    'b': [\n        'x',\n        'y'\n    ]\n}");
    EXPECT_EQ(rich_format(m, {}, {.no_color = true, .highlight = true}), "{'a': 1, 'b': ['x', 'y']}");
}

TEST(FormatFunctionCall, HighlightedMappingOfArguments) {
    const std::string text = format_function_call("run", {{"path", "C:\\x"}, {"n", 2}});
    EXPECT_EQ(strip_ansi(text), "run(**{'path': 'C:\\\\x', 'n': 2})");
    EXPECT_NE(text.find(ESC + "[1;36m2" + RESET), std::string::npos);
    EXPECT_TRUE(text.ends_with(RESET + ")"));
    platform::Mapping wide;
    for (int i = 0; i < 10; ++i) wide.set("argument_" + std::to_string(i), "value number " + std::to_string(i));
    const std::string spread = strip_ansi(format_function_call("f", wide));
    EXPECT_TRUE(spread.starts_with("f(**{\n    'argument_0': 'value number 0',\n"));
    EXPECT_TRUE(spread.ends_with("'value number 9'\n})"));
}

}  // namespace
}  // namespace core::texttools

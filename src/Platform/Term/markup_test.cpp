/*
 * Checks the markup renderer end to end through render_markup and the default theme, comparing
 * against exact byte strings built from E and R. Table-driven tests carry a reason that is printed
 * on failure. Groups cover styled runs, brackets that stay literal, escapes and round trips
 * through escape_markup, links, colour off, custom themes and base styles, error messages with
 * positions, and the runs from parse_markup.
 */
#include "Platform/Term/markup.hpp"

#include <gtest/gtest.h>

namespace platform::term {
namespace {

// The escape character that begins every SGR and OSC 8 sequence in the expected strings.
const std::string E = "\x1b";
// The reset sequence that ends each styled run.
const std::string R = "\x1b[0m";

TEST(Markup, RendersTagsAsStyledRuns) {
    struct Case {
        // Streamed into the failure message, so a failing row says which rule broke.
        const char* why;
        std::string markup, expected;
    };
    const Case cases[] = {
        {"plain text", "hello", "hello"},
        {"one tag", "[b]x[/b] y", E + "[1mx" + R + " y"},
        {"close last with [/]", "[b green]test_value[/] done", E + "[1;32mtest_value" + R + " done"},
        {"nesting combines styles", "[b]a[red]b[/red]c[/b]", E + "[1ma" + R + E + "[1;31mb" + R + E + "[1mc" + R},
        {"closing an outer tag keeps the inner", "[b]a[red]b[/b]c[/red]d",
         E + "[1ma" + R + E + "[1;31mb" + R + E + "[31mc" + R + "d"},
        {"unclosed tag ends with the text", "[underline blue]x", E + "[4;34mx" + R},
        {"background", "[bold white on red]!![/]", E + "[1;37;41m!!" + R},
        {"theme name", "[error]bad[/error]", E + "[1;31mbad" + R},
        {"closing tag written with other spacing", "[b  red]x[/b red]", E + "[1;31mx" + R},
        {"every line carries its own sequences", "[b]a\nb[/b]", E + "[1ma" + R + "\n" + E + "[1mb" + R},
        {"empty tag pair writes nothing", "[b][/b]x", "x"},
        {"null style writes no sequences", "[none]x[/none]", "x"},
        {"adjacent equal runs merge", "[b]a[/b][b]b[/b]", E + "[1mab" + R},
    };
    for (const auto& c : cases) EXPECT_EQ(render_markup(c.markup), c.expected) << c.why;
}

TEST(Markup, BracketsThatAreNotTagsStayLiteral) {
    // Each string must come out unchanged, so none of its brackets may be taken as a tag; "[link]"
    // and "[/link=x]" test the link syntax edge.
    const char* literal[] = {
        "Usage: prog [OPTIONS] COMMAND [ARGS]...",
        "Options ([+] can be repeated)",
        "[1, 2]",
        "[default: 3]",
        "[]",
        "[ ]",
        "[unknown]",
        "[/unknown]",
        "a [b c",
        "x]y",
        "[link]",
        "[/link=x]",
        "C:\\dir\\file",
    };
    for (const char* text : literal) EXPECT_EQ(render_markup(text), text) << text;
    // A bracket inside a would-be tag makes the outer one literal and the inner one a tag.
    EXPECT_EQ(render_markup("[[b]x[/b]"), "[" + E + "[1mx" + R);
}

TEST(Markup, Escapes) {
    struct Case {
        const char* why;
        std::string markup, expected;
    };
    const Case cases[] = {
        {"escaped tag is literal", "\\[b]x", "[b]x"},
        {"escaped closing tag is literal", "[b]x\\[/b][/b]", E + "[1mx[/b]" + R},
        {"doubled backslash then a tag", "\\\\[b]x", "\\" + E + "[1mx" + R},
        {"three backslashes: one literal and an escaped bracket", "\\\\\\[b]", "\\[b]"},
        {"backslashes elsewhere stay", "a\\\\b\\", "a\\\\b\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(render_markup(c.markup), c.expected) << c.why;

    // Round trip: any escaped text placed inside an italic tag pair shows exactly as the original,
    // whatever its brackets and backslashes.
    for (const std::string text : {"[b]x[/b]", "\\[red]", "a\\[/]", "[1, 2]", "C:\\x\\", "\\\\[b]"}) {
        EXPECT_EQ(render_markup("[i]" + escape_markup(text) + "[/i]"), E + "[3m" + text + R) << text;
    }
    // Every "[" gets a backslash, and the backslash before "[c" is doubled as well.
    EXPECT_EQ(escape_markup("a[b]\\[c"), "a\\[b]\\\\\\[c");
    EXPECT_EQ(escape_markup("C:\\"), "C:\\\\[none][/none]");
    // The trailing backslash of the escaped text must not escape the "[b]" that follows it.
    EXPECT_EQ(render_markup(escape_markup("a\\") + "[b]x"), "a\\" + E + "[1mx" + R);
    EXPECT_EQ(render_markup(escape_markup("a\\") + "z"), "a\\z");
}

TEST(Markup, Links) {
    // The OSC 8 opener carries the target and ends with ESC and a backslash; close is the same
    // with an empty target.
    const std::string open = E + "]8;;editfile://f.yaml" + E + "\\";
    const std::string close = E + "]8;;" + E + "\\";
    EXPECT_EQ(render_markup("[link=editfile://f.yaml]f.yaml[/link]"), open + "f.yaml" + close);
    // The link opens outside the SGR style of the enclosing tag, and "[/]" then closes the
    // underline tag.
    EXPECT_EQ(render_markup("from [underline blue][link=editfile://f.yaml]f.yaml[/link][/]"),
              "from " + open + E + "[4;34mf.yaml" + R + close);
    // A link spanning a newline is reopened on each line.
    EXPECT_EQ(render_markup("[link=u]a\nb[/link]"),
              E + "]8;;u" + E + "\\a" + close + "\n" + E + "]8;;u" + E + "\\b" + close);
    // Without colour the link target disappears and only its text stays.
    EXPECT_EQ(render_markup("[link=editfile://f.yaml]f.yaml[/link]", Theme::defaults(), false), "f.yaml");
}

TEST(Markup, ColourOffGivesPlainText) {
    EXPECT_EQ(render_markup("[b green]test_value[/] [OPTIONS] \\[x]", Theme::defaults(), false),
              "test_value [OPTIONS] [x]");
}

TEST(Markup, ThemesAndBaseStyle) {
    // A custom theme; dotted names are looked up whole.
    const Theme theme({{"hot", "bold red"}, {"progress.description", "italic"}});
    EXPECT_EQ(render_markup("[hot]x[/hot]", theme), E + "[1;31mx" + R);
    EXPECT_EQ(render_markup("[progress.description]d", theme), E + "[3md" + R);
    // The base style lies under the whole text, tags over it.
    EXPECT_EQ(render_markup("a [u]b[/u]", Theme::defaults(), true, "error"), E + "[1;31ma " + R + E + "[1;4;31mb" + R);
    EXPECT_EQ(render_markup("a", Theme::defaults(), true, "green on black"), E + "[32;40ma" + R);
    EXPECT_THROW(render_markup("a", Theme::defaults(), true, "no.such.style"), MarkupError);
}

TEST(Markup, MalformedMarkupThrowsWithTheTagAndPosition) {
    struct Case {
        std::string markup, message;
    };
    // Each message names the tag as written and the byte index of its "[".
    const Case cases[] = {
        {"x[/]", "closing tag '[/]' at position 1 has nothing to close"},
        {"[b]x[/b][/b]", "closing tag '[/b]' at position 8 doesn't match any open tag"},
        {"[b]x[/red]", "closing tag '[/red]' at position 4 doesn't match any open tag"},
        {"[link=u]x[/b]", "closing tag '[/b]' at position 9 doesn't match any open tag"},
        {"x[/link]", "closing tag '[/link]' at position 1 doesn't match any open tag"},
        {"[link=]x", "link tag '[link=]' at position 0 has no target"},
    };
    for (const auto& c : cases) {
        try {
            render_markup(c.markup);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "no error for " << c.markup;
        } catch (const MarkupError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(Markup, ParseMarkupGivesRunsWithStyles) {
    const auto spans = parse_markup("a[b]b[/b]");
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].text, "a");
    // Text before any tag gets the default base, the null style.
    EXPECT_TRUE(spans[0].style.is_null());
    EXPECT_EQ(spans[1].style.sgr_params(), "1");
}

}  // namespace
}  // namespace platform::term

/*
 * Tests that style definitions parse into the expected SGR parameter strings, that malformed
 * definitions are refused, that combining lets the upper style win attribute by attribute, and
 * that themes lay names over the shared defaults without changing them. Each case passes its
 * definition as the failure message, so a failing row names itself.
 */
#include "Platform/Term/style.hpp"

#include <gtest/gtest.h>

#include "Platform/Term/theme.hpp"

namespace platform::term {
namespace {

TEST(Style, DefinitionsToSgrParameters) {
    struct Case {
        const char* definition;
        const char* params;
    };
    // Word order does not change the output: "red bold" and "bold red" both give "1;31", so
    // attributes come first, then the foreground, then the background. Colour numbers 5 and 13
    // give 35 and 95 (90 + 5), while 237 takes the 256-colour form 38;5;237, or 48;5;237 after
    // "on".
    const Case cases[] = {
        {"b", "1"},
        {"bold red", "1;31"},
        {"red bold", "1;31"},  // attributes first, then colours
        {"underline blue", "4;34"},
        {"bold white on red", "1;37;41"},
        {"dim italic strike reverse", "2;3;7;9"},
        {"bright_green on bright_black", "92;100"},
        {"default on default", "39;49"},
        {"color(5)", "35"},
        {"color(13)", "95"},
        {"color(237)", "38;5;237"},
        {"on color(237)", "48;5;237"},
        {"#ff8000", "38;2;255;128;0"},
        {"on rgb(1,2,3)", "48;2;1;2;3"},
        {"none", ""},
        {"bold not bold", ""},
        {"  b   green ", "1;32"},
    };
    for (const auto& c : cases) {
        const auto s = try_parse_style(c.definition);
        // ASSERT rather than EXPECT, because the next line dereferences the parse result.
        ASSERT_TRUE(s) << c.definition;
        EXPECT_EQ(s->sgr_params(), c.params) << c.definition;
    }
}

TEST(Style, RejectsWhatIsNotADefinition) {
    // Rejected inputs include a capitalised word ("Bold"), a dangling "on" or "not", "not" before
    // a colour, color(256), and hex or rgb values with the wrong number of parts; "none" must
    // stand alone.
    for (const char* text : {"",       "OPTIONS", "+",        "1, 2",         "default: 3",     "Bold",       "red,",
                             "on",     "not",     "not red",  "on bold",      "bright_default", "color(256)", "color()",
                             "#12345", "#gg0000", "rgb(1,2)", "rgb(1,2,3,4)", "none bold",      "link"}) {
        EXPECT_FALSE(try_parse_style(text)) << '"' << text << '"';
    }
    // The inner try checks the exact message and then rethrows, so EXPECT_THROW still sees a
    // MarkupError.
    EXPECT_THROW(
        {
            try {
                parse_style("bold purple");
            } catch (const MarkupError& e) {
                EXPECT_STREQ(e.what(), "unable to parse 'bold purple' as a style");
                throw;
            }
        },
        MarkupError);
}

TEST(Style, CombiningLetsTheUpperStyleDecide) {
    // "green" replaces foreground 31 with 32, while bold and the white background 47 remain. "not
    // bold" drops the 1, and "none" leaves the lower style equal to itself.
    const Style under = parse_style("bold red on white");
    EXPECT_EQ(under.combined(parse_style("green")).sgr_params(), "1;32;47");
    EXPECT_EQ(under.combined(parse_style("not bold")).sgr_params(), "31;47");
    EXPECT_EQ(under.combined(parse_style("none")), under);
    EXPECT_EQ(parse_style("link http://x").link, "http://x");
}

TEST(Theme, LayersOverTheDefaultsWithoutChangingThem) {
    // Own names shadow the defaults ("error" becomes "4"), and unknown names fall through to them
    // ("bar.back"). Theme::defaults() still gives "1;31" for "error" and knows nothing of
    // "my.style".
    const Theme t({{"error", "underline"}, {"my.style", "blue"}});
    EXPECT_EQ(t.find("error")->sgr_params(), "4");
    EXPECT_EQ(t.find("my.style")->sgr_params(), "34");
    EXPECT_NE(t.find("bar.back"), nullptr);
    EXPECT_EQ(Theme::defaults().find("error")->sgr_params(), "1;31");
    EXPECT_EQ(Theme::defaults().find("my.style"), nullptr);
    EXPECT_NE(Theme::defaults().find("progress.description"), nullptr);
    // With inherit false no default name resolves. A bad definition throws from the constructor,
    // and layered works on a copy, so t keeps blue (34).
    const Theme alone({{"x", "red"}}, false);
    EXPECT_EQ(alone.find("error"), nullptr);
    EXPECT_THROW(Theme(ThemeMap{{"x", "reddish"}}), MarkupError);
    const Theme layered = t.layered({{"my.style", "green"}});
    EXPECT_EQ(layered.find("my.style")->sgr_params(), "32");
    EXPECT_EQ(t.find("my.style")->sgr_params(), "34");
}

}  // namespace
}  // namespace platform::term

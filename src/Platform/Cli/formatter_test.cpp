/*
 * Checks the help helpers and HelpFormatter against exact expected strings, then renders a whole
 * group help and a subcommand help through main with a fixed terminal width. Each test builds its
 * own formatter or command tree, so the tests share no state.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Platform/Cli/command.hpp"
#include "Platform/Cli/formatter.hpp"

namespace platform::cli {
namespace {

TEST(WrapText, WrapsKeepsParagraphsAndRawBlocks) {
    // "aaa bbb" is 3 + 1 + 3 = 7 columns and fills the line exactly, so the break falls at the
    // second space and that space is dropped.
    EXPECT_EQ(wrap_text("aaa bbb ccc ddd", 7), "aaa bbb\nccc ddd");
    EXPECT_EQ(wrap_text("abcdefghij", 4), "abcd\nefgh\nij");  // a long word is broken
    // With paragraphs kept, the first paragraph is rewrapped at 9 columns: "> one two" is exactly
    // 9, so "three" moves down. The blank line survives and every line gets the "> " indent.
    EXPECT_EQ(wrap_text("one two\nthree\n\nfour", 9, "> ", "> ", true), "> one two\n> three\n\n> four");
    // The "\b" line itself is dropped and its paragraph stays verbatim. The next paragraph keeps
    // its double space because space between words is not collapsed.
    EXPECT_EQ(wrap_text("\b\n  keep   this\n  as is\n\nrewrap  me", 40, "", "", true),
              "  keep   this\n  as is\n\nrewrap  me");
    // The two leading blanks of the first line indent every wrapped line, which leaves 10 columns
    // for the words.
    EXPECT_EQ(wrap_text("  indented para that wraps", 12, "", "", true), "  indented\n  para that\n  wraps");
}

TEST(ShortHelp, FirstSentenceOrShortenedText) {
    EXPECT_EQ(make_default_short_help("Do it. Then more."), "Do it.");
    EXPECT_EQ(make_default_short_help("Extract things to a place\n\nMore."), "Extract things to a place");
    // The "..." counts toward the limit: "one two..." is 10 of 12 columns, while "one two
    // three..." would be 16.
    EXPECT_EQ(make_default_short_help("one two three four five", 12), "one two...");
    // The raw-block marker is skipped when the first sentence is picked.
    EXPECT_EQ(make_default_short_help("\b\nRaw first para."), "Raw first para.");
}

TEST(CleanDoc, RemovesCommonIndentAndOuterBlankLines) {
    EXPECT_EQ(clean_doc("\n    First.\n\n      Second\n    "), "First.\n\n  Second");
}

TEST(Formatter, WidthFollowsTerminalAndMaximum) {
    // max(min(80, 78) - 2, 50) = 76.
    EXPECT_EQ(HelpFormatter(std::nullopt, 78, 80).width(), 76);  // an 80-column console: maximum 80 - 2
    // min(200, 110) - 2 = 108.
    EXPECT_EQ(HelpFormatter(std::nullopt, 110, 200).width(), 108);
    // min(20, 110) - 2 = 18 is raised to the floor of 50.
    EXPECT_EQ(HelpFormatter(std::nullopt, 110, 20).width(), 50);
    // With no terminal width given, the terminal counts as 80 columns, giving 78.
    EXPECT_EQ(HelpFormatter().width(), 78);
}

TEST(Formatter, DefinitionListPutsLongEntriesOnTheirOwnLine) {
    // Width 40, with the section indent of 2 and col_max 12: text starts at column 2 + 12 + 2 = 16
    // and gets 24 columns, so "lines." no longer fits after "Text that wraps across".
    HelpFormatter f(40);
    {
        const auto section = f.section("Options");
        // The long entry is wider than 12 columns, so its text moves to the next line at column
        // 16.
        f.write_dl({{"-a", "Short."},
                    {"--a-very-long-option-name VALUE", "Text that wraps across lines."},
                    {"-p", "One.\n\nTwo."}},
                   12);
    }
    // The second paragraph of "-p" also starts at the text column.
    EXPECT_EQ(f.getvalue(),
              "Options:\n"
              "  -a            Short.\n"
              "  --a-very-long-option-name VALUE\n"
              "                Text that wraps across\n"
              "                lines.\n"
              "  -p            One.\n"
              "\n"
              "                Two.\n");
}

TEST(Formatter, WholeHelpOfAGroupAndOfItsCommand) {
    CommandSettings gs;
    gs.help = "A tool.";
    gs.epilog = "\n    See more.\n";
    // The declaration with "/" makes a flag. In the help row, "-d" is listed first because it has
    // the shorter prefix, and the off form follows after " / ".
    gs.params = {std::make_shared<Option>(std::vector<std::string>{"--debug/--no-debug", "-d"},
                                          OptionSettings{.help = "Show debug info."}),
                 std::make_shared<Option>(std::vector<std::string>{"--config"},
                                          OptionSettings{.help = "Config.", .metavar = "FILE"})};
    Group group("tool", std::move(gs));
    CommandSettings cs;
    cs.help = "Run the thing to DIR. It is fast.";
    cs.params = {std::make_shared<Argument>("dir")};
    group.add_command(std::make_shared<Command>("run", std::move(cs)));
    CommandSettings zs;
    zs.short_help = "Zap";
    group.add_command(std::make_shared<Command>("zap", std::move(zs)));

    std::ostringstream out;
    MainSettings settings{.prog_name = "tool", .auto_envvar_prefix = std::nullopt, .context = {}};
    // A fixed terminal width keeps the layout independent of the real console.
    settings.context.out = &out;
    settings.context.terminal_width = 80;
    // "run" shows only its first sentence, and "zap" shows its explicit short help. The epilog
    // loses its source indentation and is printed one level in.
    EXPECT_EQ(group.main({"--help"}, settings), Value(0));
    EXPECT_EQ(out.str(),
              "Usage: tool [OPTIONS] COMMAND [ARGS]...\n"
              "\n"
              "  A tool.\n"
              "\n"
              "Options:\n"
              "  -d, --debug / --no-debug  Show debug info.\n"
              "  --config FILE             Config.\n"
              "  --help                    Show this message and exit.\n"
              "\n"
              "Commands:\n"
              "  run  Run the thing to DIR.\n"
              "  zap  Zap\n"
              "\n"
              "  See more.\n");

    // The stream is emptied so that the second output is compared on its own.
    out.str("");
    EXPECT_EQ(group.main({"run", "--help"}, settings), Value(0));
    // The subcommand's usage line includes the group name and shows DIR bare because the argument
    // is required. The full help text is not shortened here.
    EXPECT_EQ(out.str(),
              "Usage: tool run [OPTIONS] DIR\n"
              "\n"
              "  Run the thing to DIR. It is fast.\n"
              "\n"
              "Options:\n"
              "  --help  Show this message and exit.\n");
}

}  // namespace
}  // namespace platform::cli

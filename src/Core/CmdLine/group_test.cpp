/*
 * Tests the command group end to end through a small tool: the basic and advanced help screens,
 * how commands are found by name or prefix, the exclusion between the two help options, where
 * options after a command go, the directory path type, and how the mode flags reach debug_ctx. The
 * Tool fixture builds a fresh group on each construction and also resets the global debug context,
 * so each test builds its own Tool. Its main runs the group against a captured output stream, a
 * fake environment and fixed widths. Its report returns the text of a CliError instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/CmdLine/group.hpp"
#include "Core/CmdLine/path_types.hpp"
#include "Core/CmdLine/rich_help_formatter.hpp"
#include "Platform/Cli/errors.hpp"
#include "Platform/Logging/handler_error_report.hpp"
#include "Platform/Logging/logger.hpp"
#include "support/temp_dir.hpp"

namespace core::cmdline {
namespace {

using platform::Value;

// A group shaped like the programs': one basic command with a directory argument, advanced
// commands that share prefixes, the common options, help laid out at 80 columns.
struct Tool {
    // Stands in for the process environment through settings.context.env, so a test can set TOOL_*
    // variables without touching the real ones.
    std::map<std::string, std::string> env;
    // Receives everything the context writes, including the help screens that the tests compare in
    // full.
    std::ostringstream out;
    // Names of the callbacks that ran, in call order; the group's own callback runs before the
    // chosen command's, giving for example {"group", "nop"}.
    std::vector<std::string> ran;
    // The value the run command received for dest_dir; it stays empty unless run was called.
    Value received_dir;
    std::shared_ptr<Group> group;

    Tool() {
        // debug_ctx is process-wide and is set by the mode option callbacks, so it is cleared
        // here; otherwise the flags of an earlier Tool would still be set.
        reset_debug_ctx_for_tests();
        Settings s;
        s.command.epilog = "Use 'tool COMMAND --help' to get help for COMMAND.";
        // The group callback checks that the logging options are not handed to it among its
        // parameters, and records that it ran.
        s.command.callback = [this](platform::cli::Context&, const platform::Mapping& params) {
            EXPECT_FALSE(params.contains("log_file"));
            EXPECT_FALSE(params.contains("logging_config"));
            ran.push_back("group");
            return Value();
        };
        // Every context gets a RichHelpFormatter with an empty theme and the context's widths,
        // which gives the blank line after each heading seen in the expected screens.
        s.command.context_settings.formatter_factory = [](const platform::cli::Context& ctx) {
            return std::make_unique<RichHelpFormatter>(platform::term::ThemeMap{}, std::nullopt, ctx.max_content_width,
                                                       ctx.terminal_width);
        };
        group = std::make_shared<Group>("tool", std::move(s));

        platform::cli::CommandSettings run;
        // Only the first sentence appears in the group's command list ("Run things to DEST_DIR.");
        // run --help shows the whole text.
        run.help = "Run things to DEST_DIR. More words.";
        run.params = {
            std::make_shared<platform::cli::Argument>("dest_dir", platform::cli::ArgumentSettings{.type = DIR()})};
        group->command("run", run)([this](platform::cli::Context&, const platform::Mapping& params) {
            ran.push_back("run");
            received_dir = params.at("dest_dir");
            return Value();
        });
        // Three advanced commands, listed in the advanced help in this order rather than sorted;
        // force-a and force-b share the prefix "force-", so "f" is ambiguous, while "n" picks out
        // nop alone.
        for (const auto& [name, short_help] : std::vector<std::pair<std::string, std::string>>{
                 {"nop", "Do nothing"}, {"force-b", "Fail one way"}, {"force-a", "Fail [b]another[/b] way"}}) {
            platform::cli::CommandSettings cs;
            cs.short_help = short_help;
            group->command(name, cs, CommandOptions{.advanced = true})(
                [this, name = name](platform::cli::Context&, const platform::Mapping&) {
                    ran.push_back(name);
                    return Value();
                });
        }
    }

    Value main(std::vector<std::string> args) {
        platform::cli::MainSettings settings;
        settings.prog_name = "tool";
        // With this prefix the option --quiet also reads TOOL_QUIET and --advanced-help reads
        // TOOL_ADVANCED_HELP, as the mode and exclusion tests use.
        settings.auto_envvar_prefix = "TOOL";
        settings.context.out = &out;
        // Fixed widths keep the wrapping of the expected help screens the same whatever terminal
        // runs the tests.
        settings.context.terminal_width = 80;
        settings.context.max_content_width = 78;
        settings.context.env = [this](const std::string& name) -> std::optional<std::string> {
            const auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        return group->main(std::move(args), settings);
    }

    // Returns the error's report text with the usage line, or "(no error)" when main returns
    // normally.
    std::string report(std::vector<std::string> args) {
        try {
            main(std::move(args));
        } catch (const platform::cli::CliError& e) {
            return e.report();
        }
        return "(no error)";
    }
};

// Advanced options and advanced commands are hidden here; the mode options show their short help
// texts.
const char* const BASIC_HELP =
    "Usage: tool [OPTIONS] COMMAND [ARGS]...\n"
    "\n"
    "Options:\n"
    "\n"
    "  -v, --verbose / --no-verbose  Enable additional output.\n"
    "  -q, --quiet / --no-quiet      Suppress output.\n"
    "  -d, --debug / --no-debug      Show debug info.\n"
    "  --advanced-help               Show advanced help message and exit.\n"
    "  -h, --help                    Show this message and exit.\n"
    "\n"
    "Commands:\n"
    "\n"
    "  run  Run things to DEST_DIR.\n"
    "\n"
    "  Use 'tool COMMAND --help' to get help for COMMAND.\n";

// The advanced screen swaps in each option's advanced help text, swaps the wording of --help and
// --advanced-help, and adds the advanced sections. Its definition lists are aligned per section:
// the help column starts at 32 under Options but at 26 under Advanced options, where the longest
// entry, "--debug-logging-config", is 22 characters plus indent 2 and spacing 2. The [b] markup of
// force-a comes out rendered, not as literal brackets.
const char* const ADVANCED_HELP =
    "Usage: tool [OPTIONS] COMMAND [ARGS]...\n"
    "\n"
    "Options:\n"
    "\n"
    "  -v, --verbose / --no-verbose  Enable additional output and set logging\n"
    "                                level to INFO.\n"
    "  -q, --quiet / --no-quiet      Suppress output and if --verbose is used set\n"
    "                                logging level to WARNING.\n"
    "  -d, --debug / --no-debug      Show full error stack on exception and set\n"
    "                                logging level to DEBUG.\n"
    "  --advanced-help               Show this message and exit.\n"
    "  -h, --help                    Show basic help message and exit.\n"
    "\n"
    "Advanced options:\n"
    "\n"
    "  --logging-config FILE   Configure logging with FILE (YAML format).\n"
    "\n"
    "                          If not given, logging configuration file is\n"
    "                          searched for in standard application data\n"
    "                          directories or computed from command line options:\n"
    "                          --debug, --verbose and --quiet. Use\n"
    "                          --debug-logging-config option to see the details.\n"
    "  --log-file FILE         Set log file name to be used in logging\n"
    "                          configuration filewith `${CLI_LOG_FILENAME}`.\n"
    "  --debug-logging-config  Show details of logging configuration.\n"
    "\n"
    "Commands:\n"
    "\n"
    "  run  Run things to DEST_DIR.\n"
    "\n"
    "Advanced commands:\n"
    "\n"
    "  nop      Do nothing\n"
    "  force-b  Fail one way\n"
    "  force-a  Fail \x1b[1manother\x1b[0m way\n"
    "\n"
    "  Use 'tool COMMAND --help' to get help for COMMAND.\n";

// Basic help appears both for -h and for an empty command line; no callback runs for either.
TEST(GroupHelp, BasicAndAdvancedScreens) {
    Tool basic;
    EXPECT_EQ(basic.main({"-h"}), Value(0));
    EXPECT_EQ(basic.out.str(), BASIC_HELP);
    EXPECT_TRUE(basic.ran.empty());

    Tool none;  // no arguments at all: the basic help
    EXPECT_EQ(none.main({}), Value(0));
    EXPECT_EQ(none.out.str(), BASIC_HELP);

    Tool advanced;
    EXPECT_EQ(advanced.main({"--advanced-help"}), Value(0));
    EXPECT_EQ(advanced.out.str(), ADVANCED_HELP);
}

// A command's own help lists only its own --help, not the group's mode options, and shows the full
// help text.
TEST(GroupHelp, HelpOfACommandOfTheGroup) {
    Tool tool;
    EXPECT_EQ(tool.main({"run", "--help"}), Value(0));
    EXPECT_EQ(tool.out.str(),
              "Usage: tool run [OPTIONS] DEST_DIR\n"
              "\n"
              "  Run things to DEST_DIR. More words.\n"
              "\n"
              "Options:\n"
              "\n"
              "  --help  Show this message and exit.\n");
}

// The note "([+] can be repeated)" goes on the Options heading, not on the --tag line. The
// 33-character "--a-rather-long-option-name VALUE" is longer than the 28-character first column,
// so its help moves to the next line at column 32.
TEST(GroupHelp, RepeatableOptionsMarkTheirSectionOnly) {
    platform::cli::CommandSettings cs;
    cs.params = {std::make_shared<Option>(std::vector<std::string>{"--tag"},
                                          platform::cli::OptionSettings{.multiple = true, .metavar = "T"}),
                 std::make_shared<Option>(std::vector<std::string>{"--a-rather-long-option-name"},
                                          platform::cli::OptionSettings{.help = "Long.", .metavar = "VALUE"})};
    Tool tool;
    tool.group->command("tagged", cs)([](platform::cli::Context&, const platform::Mapping&) { return Value(); });
    EXPECT_EQ(tool.main({"tagged", "--help"}), Value(0));
    EXPECT_EQ(tool.out.str(),
              "Usage: tool tagged [OPTIONS]\n"
              "\n"
              "Options ([+] can be repeated):\n"
              "\n"
              "  --tag T\n"
              "  --a-rather-long-option-name VALUE\n"
              "                                Long.\n"
              "  --help                        Show this message and exit.\n");
}

// "n" runs nop by prefix, and the group callback still runs first. "ru" does not reach run,
// because prefixes match only advanced commands. A lone "-q" is parsed, but no command follows it.
TEST(GroupCommands, LookupByPrefixAmongAdvancedCommandsOnly) {
    Tool n;
    n.main({"n"});
    EXPECT_EQ(n.ran, (std::vector<std::string>{"group", "nop"}));

    Tool exact;
    exact.main({"force-a"});
    EXPECT_EQ(exact.ran.back(), "force-a");

    Tool tool;
    EXPECT_EQ(tool.report({"f"}),
              "Usage: tool [OPTIONS] COMMAND [ARGS]...\n\nError: f is ambiguous (matches are: force-a and force-b)");
    EXPECT_EQ(tool.report({"ru", "x"}), "Usage: tool [OPTIONS] COMMAND [ARGS]...\n\nError: No such command 'ru'.");
    EXPECT_EQ(tool.report({"-q"}), "Usage: tool [OPTIONS] COMMAND [ARGS]...\n\nError: Missing command.");
}

// The option named first in the message is the one given first. It is named by its long form even
// when given as -h, and nothing is written to out. A value from the environment does not trigger
// the exclusion, so -h still prints the basic help.
TEST(GroupCommands, HelpOptionsExcludeEachOtherInTheOrderGiven) {
    Tool tool;
    EXPECT_EQ(tool.report({"-h", "--advanced-help"}), "Error: '--help' is mutually exclusive with '--advanced-help'");
    EXPECT_EQ(tool.report({"--advanced-help", "--help"}),
              "Error: '--advanced-help' is mutually exclusive with '--help'");
    EXPECT_EQ(tool.out.str(), "");
    tool.env["TOOL_ADVANCED_HELP"] = "1";  // the environment does not count for exclusion
    EXPECT_EQ(tool.main({"-h"}), Value(0));
    EXPECT_EQ(tool.out.str(), BASIC_HELP);
}

// After "run", -d is parsed by run, which has no such option, so the error and usage line belong
// to run.
TEST(GroupCommands, OptionsAfterTheCommandBelongToIt) {
    Tool tool;
    EXPECT_EQ(tool.report({"run", ".", "-d"}),
              "Usage: tool run [OPTIONS] DEST_DIR\nTry 'tool run --help' for help.\n\nError: No such option: -d");
    Tool missing;
    EXPECT_EQ(
        missing.report({"run"}),
        "Usage: tool run [OPTIONS] DEST_DIR\nTry 'tool run --help' for help.\n\nError: Missing argument 'DEST_DIR'.");
}

// An existing file fails DIR. A path that does not exist passes through as typed, still relative.
TEST(GroupCommands, ExistingFileIsNotADirectory) {
    const test_support::TempDir temp;
    const auto file = temp.write("file.txt", "x");
    Tool tool;
    EXPECT_EQ(tool.report({"run", file.string()}),
              "Usage: tool run [OPTIONS] DEST_DIR\nTry 'tool run --help' for help.\n\n"
              "Error: Invalid value for 'DEST_DIR': Directory " +
                  platform::quote_text(file.string()) + " is a file.");
    Tool ok;
    ok.main({"run", "rel/dir"});
    EXPECT_EQ(ok.received_dir, Value(std::filesystem::path("rel/dir")));
}

// The later flag wins ("--debug --no-debug" gives false), bundled short flags set all three, and
// the environment counts ("yes" for TOOL_DEBUG) unless the command line overrides it (--no-quiet
// beats TOOL_QUIET=1).
TEST(ModeOptions, FlagsReachDebugCtx) {
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        bool debug, verbose, quiet;
    } cases[] = {
        {{"n"}, {}, false, false, false},
        {{"-q", "n"}, {}, false, false, true},
        {{"-v", "-q", "n"}, {}, false, true, true},
        {{"--debug", "--no-debug", "n"}, {}, false, false, false},
        {{"--no-debug", "-d", "n"}, {}, true, false, false},
        {{"-dvq", "n"}, {}, true, true, true},
        {{"n"}, {{"TOOL_QUIET", "1"}, {"TOOL_DEBUG", "yes"}}, true, false, true},
        {{"--no-quiet", "n"}, {{"TOOL_QUIET", "1"}}, false, false, false},
    };
    for (const auto& c : cases) {
        Tool tool;
        tool.env = c.env;
        tool.main(c.args);
        EXPECT_EQ(debug_ctx().debug(), c.debug) << c.args.front();
        EXPECT_EQ(debug_ctx().verbose(), c.verbose) << c.args.front();
        EXPECT_EQ(debug_ctx().quiet(), c.quiet) << c.args.front();
        // Debug mode has log handlers report their failures in full.
        EXPECT_EQ(platform::logging::full_error_reports(), c.debug) << c.args.front();
    }
    // Clears the global debug context and logging state that the last case left set, so other
    // tests start clean.
    reset_debug_ctx_for_tests();
    platform::logging::reset_logging();
}

// Counts the group's parameters named "debug"; one means the option was not attached a second
// time.
TEST(ModeOptions, DebugIsAttachedOnce) {
    Tool tool;
    int debug_options = 0;
    for (const auto& p : tool.group->params()) debug_options += p->name() == "debug";
    EXPECT_EQ(debug_options, 1);
}

}  // namespace
}  // namespace core::cmdline

// The manager's command line as a user meets it: help screens, command lookup, the common
// options, and how each kind of failure ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace {

using e2e::RunOptions;
using e2e::RunResult;

// Plain output (not a terminal), an 80-column console, and none of the variables that would
// change what the program does.
RunOptions plain(std::map<std::string, std::optional<std::string>> extra = {}) {
    RunOptions options;
    options.env = {{"COLUMNS", "80"},
                   {"NO_COLOR", std::nullopt},
                   {"FORCE_COLOR", std::nullopt},
                   {"KELOMANAGER_QUIET", std::nullopt},
                   {"KELOMANAGER_DEBUG", std::nullopt},
                   {"KELOMANAGER_VERBOSE", std::nullopt},
                   {"KELOMANAGER_HELP", std::nullopt},
                   {"KELOMANAGER_ADVANCED_HELP", std::nullopt}};
    for (auto& [name, value] : extra) options.env[name] = value;
    return options;
}

RunResult km(std::vector<std::string> args, const RunOptions& options = plain()) {
    args.insert(args.begin(), e2e::kelomanager_exe().string());
    return e2e::run(e2e::kelomanager_exe(), args, options);
}

std::size_t widest_line(const std::string& text) {
    std::size_t widest = 0;
    for (const auto& line : e2e::lines(text)) widest = std::max(widest, line.size());
    return widest;
}

const char* const BASIC_HELP =
    "Usage: kelomanager [OPTIONS] COMMAND [ARGS]...\n"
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
    "  extract  Extract Ostrel binaries\n"
    "\n"
    "  Use 'kelomanager COMMAND --help' to get help for COMMAND.\n";

const char* const ADVANCED_HELP =
    "Usage: kelomanager [OPTIONS] COMMAND [ARGS]...\n"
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
    "  extract  Extract Ostrel binaries\n"
    "\n"
    "Advanced commands:\n"
    "\n"
    "  nop                     Don't do anything\n"
    "  force-error             Raise test exception\n"
    "  force-user-error        Raise test exception\n"
    "  raise-stop-and-explore  Raise StopAndExplore exception\n"
    "\n"
    "  Use 'kelomanager COMMAND --help' to get help for COMMAND.\n";

TEST(CliHelp, ScreensEndWithStatusZero) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {{}, BASIC_HELP}, {{"-h"}, BASIC_HELP}, {{"--help"}, BASIC_HELP}, {{"--advanced-help"}, ADVANCED_HELP}};
    for (const auto& c : cases) {
        const auto r = km(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected) << (c.args.empty() ? "(none)" : c.args.front());
    }
}

TEST(CliHelp, WidthFollowsTheConsole) {
    const auto narrow = km({"--advanced-help"}, plain({{"COLUMNS", "80"}}));
    EXPECT_LE(widest_line(narrow.out), 76u);
    const auto wide = km({"--advanced-help"}, plain({{"COLUMNS", "200"}}));
    EXPECT_LE(widest_line(wide.out), 108u);
    EXPECT_GT(widest_line(wide.out), 80u);  // the long help text does use the room
    const auto tiny = km({"--advanced-help"}, plain({{"COLUMNS", "20"}}));
    EXPECT_LE(widest_line(tiny.out), 50u);
}

TEST(CliHelp, CommandHelp) {
    const auto r = km({"extract", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Usage: kelomanager extract [OPTIONS] DEST_DIR\n"
              "\n"
              "  Extract Ostrel binaries to DEST_DIR\n"
              "\n"
              "Options:\n"
              "\n"
              "  --help  Show this message and exit.\n");
    const auto env = km({"extract"}, plain({{"KELOMANAGER_EXTRACT_HELP", "1"}}));
    EXPECT_EQ(env.status, 0);
    EXPECT_EQ(env.out, r.out);
}

TEST(CliCommands, NopAndQuietMode) {
    EXPECT_EQ(km({"n"}).out, "Doing nothing\n");
    EXPECT_EQ(km({"nop"}).status, 0);
    EXPECT_EQ(km({"-q", "n"}).out, "");
    const auto env = km({"n"}, plain({{"KELOMANAGER_QUIET", "1"}}));
    EXPECT_EQ(env.status, 0);
    EXPECT_EQ(env.out, "");
    EXPECT_EQ(km({"--no-quiet", "n"}, plain({{"KELOMANAGER_QUIET", "true"}})).out, "Doing nothing\n");
}

TEST(CliCommands, UsageErrorsEndWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
        bool before_logging = false;  // found before the group configures logging
    } cases[] = {
        {{"ext"}, "Usage: kelomanager [OPTIONS] COMMAND [ARGS]...\n\nError: No such command 'ext'.\n", true},
        {{"force"},
         "Usage: kelomanager [OPTIONS] COMMAND [ARGS]...\n\n"
         "Error: force is ambiguous (matches are: force-error and force-user-error)\n",
         true},
        {{"-h", "--advanced-help"}, "Error: '--help' is mutually exclusive with '--advanced-help'\n", true},
        {{"--advanced-help", "-h"}, "Error: '--advanced-help' is mutually exclusive with '--help'\n", true},
        {{"extract"},
         "Usage: kelomanager extract [OPTIONS] DEST_DIR\nTry 'kelomanager extract --help' for help.\n\n"
         "Error: Missing argument 'DEST_DIR'.\n"},
        {{"extract", ""},
         "Usage: kelomanager extract [OPTIONS] DEST_DIR\nTry 'kelomanager extract --help' for help.\n\n"
         "Error: Invalid value for 'DEST_DIR': An empty path names no directory.\n"},
        {{"extract", "x", "-d"},
         "Usage: kelomanager extract [OPTIONS] DEST_DIR\nTry 'kelomanager extract --help' for help.\n\n"
         "Error: No such option: -d\n"},
    };
    for (const auto& c : cases) {
        const auto r = km(c.args);
        EXPECT_EQ(r.status, 2) << c.args.front();
        EXPECT_EQ(r.out, c.out) << c.args.front();
        if (c.before_logging) {
            // Logged before logging is configured: the last line reaches standard error first.
            EXPECT_NE(r.err.find(e2e::lines(c.out).back()), std::string::npos) << r.err;
        } else {
            // The record goes where the configuration sends it: the console shows no error record
            // at the default level.
            EXPECT_EQ(r.err, "") << c.args.front();
        }
    }
}

TEST(CliCommands, ExistingFileIsNoDestination) {
    e2e::TempDir dir;
    const auto file = dir.path() / "file.txt";
    std::ofstream(file) << "x";
    const auto r = km({"extract", file.string()});
    EXPECT_EQ(r.status, 2);
    // The name is quoted the way debug forms quote text: backslashes (Windows) doubled.
    std::string quoted;
    for (const char c : file.string()) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_EQ(r.out,
              "Usage: kelomanager extract [OPTIONS] DEST_DIR\nTry 'kelomanager extract --help' for help.\n\n"
              "Error: Invalid value for 'DEST_DIR': Directory '" +
                  quoted + "' is a file.\n");
}

TEST(CliFailures, UserErrorsEndWithStatusOne) {
    const auto r = km({"force-user-error"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Test UserError\n");
    const auto colored = km({"force-user-error"}, plain({{"FORCE_COLOR", "1"}}));
    EXPECT_EQ(colored.out, "\x1b[31;1mTest UserError\x1b[0m\n");
}

TEST(CliFailures, UnexpectedErrorsEndAbnormallyWithAReport) {
    const auto r = km({"force-error"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Unexpected error: std::runtime_error: Test Exception\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Stack trace"), std::string::npos) << r.err;
    // That the frames name the throwing function is checked on POSIX only (cli_posix_test.cpp).

    // With -d the console shows the records too, the error's with its report, then the message.
    const auto d = km({"-d", "force-user-error"});
    EXPECT_EQ(d.status, 3);
    EXPECT_NE(d.out.find(" kelomanager.exception:ERROR: Test UserError\n"), std::string::npos) << d.out;
    EXPECT_TRUE(d.out.ends_with("\nTest UserError\n")) << d.out;
    EXPECT_NE(d.err.find("Unexpected error: core::UserError: Test UserError\n"), std::string::npos) << d.err;

    const auto stop = km({"r"});
    EXPECT_EQ(stop.status, 3);
    EXPECT_NE(stop.out.find("Raising StopAndExplore"), std::string::npos) << stop.out;
    EXPECT_NE(stop.err.find("Unexpected error: core::inspect::StopAndExplore\n"), std::string::npos) << stop.err;
}

// The bad value is found while its parse error is handled: the user error made there decides,
// not the parse error it replaced.
TEST(CliFailures, ABadTerminalVariableIsAUserErrorNotAnUnexpectedEnd) {
    e2e::TempDir dir;
    const auto r = km({"extract", e2e::utf8(dir.path() / "dest")},
                      plain({{"VQ_STDOUT_IS_TERMINAL", "maybe"}, {"FORCE_COLOR", "1"}}));
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string message =
        "Bad value of VQ_STDOUT_IS_TERMINAL environment variable: expected bool but got 'maybe'.";
    EXPECT_TRUE(r.out.ends_with("\x1b[31;1m" + message + "\x1b[0m\n")) << r.out;
    EXPECT_EQ(r.err.find("Unexpected error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Stack trace"), std::string::npos) << r.err;
}

// What a run shows apart from its log records: the logged command line names the options as
// typed, and a detailed record the time and the process's thread.
std::string without_log_records(const std::string& text) {
    static const std::regex record(R"(^(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] +\d+ |-+$|User invoked: ).*)");
    std::string kept;
    for (const auto& line : e2e::lines(text))
        if (line.find("kelomanager.cmdline:") == std::string::npos && !std::regex_match(line, record))
            kept += line + "\n";
    return kept;
}

// Every option of the group, and a command's own, takes its value from KELOMANAGER_ and its
// name when the command line does not give it: the run is the same as with the option typed,
// and (where the option shows) not the same as without it.
TEST(CliEnvironment, EachVariableActsAsItsOption) {
    e2e::TempDir dir;
    const std::string config = e2e::utf8(dir.path() / "logging.yaml");
    const std::string log_file = e2e::utf8(dir.path() / "run.log");
    struct Case {
        std::map<std::string, std::optional<std::string>> env;
        std::vector<std::string> args;
        std::vector<std::string> typed;  // the same run with the options on the command line
        bool shows = true;               // whether the option changes what the run shows
    };
    const Case cases[] = {
        {{{"KELOMANAGER_HELP", "1"}}, {"nop"}, {"--help", "nop"}},
        {{{"KELOMANAGER_ADVANCED_HELP", "yes"}}, {"nop"}, {"--advanced-help", "nop"}},
        {{{"KELOMANAGER_QUIET", "true"}}, {"nop"}, {"-q", "nop"}},
        {{{"KELOMANAGER_QUIET", "0"}}, {"nop"}, {"--no-quiet", "nop"}, false},
        {{{"KELOMANAGER_DEBUG", "on"}}, {"force-user-error"}, {"-d", "force-user-error"}},
        {{{"KELOMANAGER_DEBUG_LOGGING_CONFIG", "1"}}, {"nop"}, {"--debug-logging-config", "nop"}},
        {{{"KELOMANAGER_VERBOSE", "1"}, {"KELOMANAGER_DEBUG_LOGGING_CONFIG", "1"}},
         {"nop"},
         {"-v", "--debug-logging-config", "nop"}},
        {{{"KELOMANAGER_LOGGING_CONFIG", config}, {"KELOMANAGER_DEBUG_LOGGING_CONFIG", "1"}},
         {"nop"},
         {"--logging-config", config, "--debug-logging-config", "nop"}},
        {{{"KELOMANAGER_LOG_FILE", log_file}}, {"-v", "nop"}, {"--log-file", log_file, "-v", "nop"}, false},
        {{{"KELOMANAGER_EXTRACT_HELP", "1"}}, {"extract"}, {"extract", "--help"}},
    };
    std::ofstream(dir.path() / "logging.yaml") << "version: 1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env.begin()->first + "=" + c.env.begin()->second.value_or(""));
        const auto from_env = km(c.args, plain(c.env));
        const auto typed = km(c.typed);
        EXPECT_EQ(from_env.status, typed.status);
        const auto shown = [](const std::string& text) {
            return without_log_records(text.substr(0, text.find("Stack trace")));
        };
        EXPECT_EQ(shown(from_env.out), shown(typed.out));
        EXPECT_EQ(shown(from_env.err), shown(typed.err));
        if (!c.shows) continue;
        const auto without = km(c.args);
        EXPECT_NE(from_env.out + from_env.err, without.out + without.err);
    }
    // A value that is no boolean is the parser's usage error for the option it belongs to.
    const auto bad = km({"nop"}, plain({{"KELOMANAGER_VERBOSE", "maybe"}}));
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(e2e::lines(bad.out).back(),
              "Error: Invalid value for '--verbose' / '-v': 'maybe' is not a valid boolean.");
}

}  // namespace

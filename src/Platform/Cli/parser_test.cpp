/*
 * Tests the command-line layer end to end through a group "prog" with one command "run". Each test
 * builds a fresh Fixture and drives it through main or report. It then checks what the callbacks
 * recorded, the text of an error report, or what was written to the output stream. The Fixture
 * sends output to an in-memory stream and reads the environment from its own map, so the process
 * environment plays no part. With the prefix "PROG", group options are looked up as PROG_DEBUG and
 * run's options as PROG_RUN_FORCE. The last test checks PathType against a temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Platform/Cli/command.hpp"
#include "support/temp_dir.hpp"

namespace platform::cli {
namespace {

using Env = std::map<std::string, std::string>;

// A group "prog" with a flag pair, a value option and a count, and one command "run"
// with a flag and a required argument. Each callback records what it received.
struct Fixture {
    // Environment seen by the parser: main's env callback looks names up here and reports any
    // absent name as unset.
    Env env;
    // Receives the context's output, such as the help text checked by
    // NoArgumentsPrintsHelpAndReturnsZero.
    std::ostringstream out;
    // Callback names in call order, so a test can assert that the group ran before "run", or that
    // only the group ran.
    std::vector<std::string> calls;
    // The name of the current context in each callback, when it is the callback's own.
    std::vector<std::string> current;
    // Copies of the mappings last passed to each callback, kept so tests can read them after main
    // returns.
    Mapping group_params;
    Mapping command_params;
    std::shared_ptr<Group> group;

    Fixture() {
        CommandSettings gs;
        gs.params = {
            std::make_shared<Option>(std::vector<std::string>{"--debug/--no-debug", "-d"},
                                     OptionSettings{.help = "Debug."}),
            std::make_shared<Option>(std::vector<std::string>{"--name", "-n"}, OptionSettings{.help = "A name."}),
            std::make_shared<Option>(std::vector<std::string>{"-v"}, OptionSettings{.count = true}),
        };
        // Captures this, so the Fixture must stay at its address while the group can still call
        // back; every test creates it in place and never moves it.
        gs.callback = [this](Context& ctx, const Mapping& params) {
            calls.push_back("group");
            // Records the name only when the global current context is this callback's own
            // context, so a callback running under the wrong context shows up as "another
            // context".
            current.push_back(get_current_context() == &ctx ? ctx.info_name() : "another context");
            group_params = params;
            return Value();
        };
        group = std::make_shared<Group>("prog", std::move(gs));

        CommandSettings cs;
        cs.params = {std::make_shared<Option>(std::vector<std::string>{"--force"}, OptionSettings{.is_flag = true}),
                     std::make_shared<Argument>("target")};
        cs.callback = [this](Context& ctx, const Mapping& params) {
            calls.push_back("run");
            current.push_back(get_current_context() == &ctx ? ctx.info_name() : "another context");
            command_params = params;
            // The group's main returns this result of the command, as the first test expects.
            return Value("done");
        };
        group->add_command(std::make_shared<Command>("run", std::move(cs)));
    }

    // prog_name fixes the name shown in usage lines, and auto_envvar_prefix turns on environment
    // lookups for options.
    Value main(std::vector<std::string> args) {
        MainSettings settings;
        settings.prog_name = "prog";
        settings.auto_envvar_prefix = "PROG";
        settings.context.out = &out;
        settings.context.env = [this](const std::string& name) -> std::optional<std::string> {
            const auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
        return group->main(std::move(args), settings);
    }

    // Returns the formatted report of a CliError, or "(no error)" when main finishes; exceptions
    // of other types pass through.
    std::string report(std::vector<std::string> args) {
        try {
            main(std::move(args));
        } catch (const CliError& e) {
            return e.report();
        }
        return "(no error)";
    }
};

// The group's options come before the command name. run's flag "--force" may follow its argument
// "T" and is still read as run's option.
TEST(Parser, GroupOptionsThenCommandWithItsOwnOptionsAndArguments) {
    Fixture f;
    EXPECT_EQ(f.main({"-d", "--name", "x", "run", "T", "--force"}), Value("done"));
    EXPECT_EQ(f.calls, (std::vector<std::string>{"group", "run"}));
    EXPECT_EQ(f.group_params.at("debug"), Value(true));
    EXPECT_EQ(f.group_params.at("name"), Value("x"));
    EXPECT_EQ(f.command_params.at("target"), Value("T"));
    EXPECT_EQ(f.command_params.at("force"), Value(true));
}

TEST(Parser, EachCallbackRunsInsideItsOwnCurrentContext) {
    Fixture f;
    // No context is current before main runs.
    EXPECT_EQ(get_current_context(), nullptr);
    f.main({"run", "T"});
    EXPECT_EQ(f.current, (std::vector<std::string>{"prog", "run"}));
    EXPECT_EQ(get_current_context(), nullptr) << "left when the callbacks end";

    // A command whose callback throws shows that the current context is also cleared when leaving
    // by an exception; the runtime_error reaches the caller as its own type.
    CommandSettings failing;
    failing.callback = [](Context&, const Mapping&) -> Value { throw std::runtime_error("failed"); };
    Command command("failing", std::move(failing));
    EXPECT_THROW(command.main({}, MainSettings{.prog_name = "failing"}), std::runtime_error);
    EXPECT_EQ(get_current_context(), nullptr) << "left when a callback ends by an error";
}

// Covers the default (false), the short form, and both orders of the on and off long forms:
// whichever comes last sets the value.
TEST(Parser, LastOnOffFormWins) {
    struct Case {
        std::vector<std::string> args;
        bool debug;
    } cases[] = {
        {{"run", "T"}, false},
        {{"-d", "run", "T"}, true},
        {{"--debug", "--no-debug", "run", "T"}, false},
        {{"--no-debug", "-d", "run", "T"}, true},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.main(c.args);
        // The first argument labels a failing case.
        EXPECT_EQ(f.group_params.at("debug"), Value(c.debug)) << c.args.front();
    }
}

// "-vvd" is a cluster of two counts and the debug flag, and "-nfoo" attaches a value to a short
// option. The later "-v" brings the count to 3.
TEST(Parser, ValueFormsClustersAndCounts) {
    Fixture f;
    f.main({"-vvd", "-nfoo", "-v", "run", "T"});
    EXPECT_EQ(f.group_params.at("v"), Value(3));
    EXPECT_EQ(f.group_params.at("debug"), Value(true));
    EXPECT_EQ(f.group_params.at("name"), Value("foo"));

    Fixture g;
    // Only the first '=' separates the option name from its value, so the value keeps "a=b".
    g.main({"--name=a=b", "run", "T"});
    EXPECT_EQ(g.group_params.at("name"), Value("a=b"));

    // When nothing is given, the value option is null and the count option is 0.
    Fixture h;
    h.main({"run", "T"});
    EXPECT_TRUE(h.group_params.at("name").is_null());
    EXPECT_EQ(h.group_params.at("v"), Value(0));
}

// Each word goes through PROG_DEBUG; " True " shows that surrounding blanks and letter case are
// ignored.
TEST(Parser, EnvironmentGivesValuesOnlyWhenTheCommandLineDoesNot) {
    struct Case {
        std::string value;
        bool debug;
    } cases[] = {{"1", true},  {"ON", true},   {"yes", true}, {" True ", true},
                 {"0", false}, {"off", false}, {"No", false}, {"FALSE", false}};
    for (const auto& c : cases) {
        Fixture f;
        f.env["PROG_DEBUG"] = c.value;
        f.main({"run", "T"});
        EXPECT_EQ(f.group_params.at("debug"), Value(c.debug)) << c.value;
    }
    // The command line wins: "--no-debug" beats PROG_DEBUG=1, while name and force come from the
    // environment because the command line leaves them unset.
    Fixture f;
    f.env["PROG_DEBUG"] = "1";
    f.env["PROG_NAME"] = "from-env";
    f.env["PROG_RUN_FORCE"] = "yes";
    f.env["PROG_RUN_TARGET"] = "ignored";  // arguments never come from the environment
    f.main({"--no-debug", "run", "T"});
    EXPECT_EQ(f.group_params.at("debug"), Value(false));
    EXPECT_EQ(f.group_params.at("name"), Value("from-env"));
    EXPECT_EQ(f.command_params.at("force"), Value(true));
    EXPECT_EQ(f.command_params.at("target"), Value("T"));
}

// Each report shows the usage line of the command whose parsing failed. Errors met while parsing
// the group cite prog; errors inside run cite "prog run", where "-d" is unknown.
TEST(Parser, UsageErrorsCarryTheReportOfTheirCommand) {
    struct Case {
        std::vector<std::string> args;
        std::string report;
    } cases[] = {
        {{"-x"}, "Usage: prog [OPTIONS] COMMAND [ARGS]...\nTry 'prog --help' for help.\n\nError: No such option: -x"},
        {{"--bogus", "run"},
         "Usage: prog [OPTIONS] COMMAND [ARGS]...\nTry 'prog --help' for help.\n\nError: No such option: --bogus"},
        {{"-d"}, "Usage: prog [OPTIONS] COMMAND [ARGS]...\nTry 'prog --help' for help.\n\nError: Missing command."},
        {{"nope"},
         "Usage: prog [OPTIONS] COMMAND [ARGS]...\nTry 'prog --help' for help.\n\nError: No such command 'nope'."},
        {{"--name"},
         "Usage: prog [OPTIONS] COMMAND [ARGS]...\nTry 'prog --help' for help.\n\nError: Option '--name' requires an "
         "argument."},
        {{"--debug=1", "run"},
         "Usage: prog [OPTIONS] COMMAND [ARGS]...\nTry 'prog --help' for help.\n\nError: Option '--debug' does not "
         "take a value."},
        {{"run"},
         "Usage: prog run [OPTIONS] TARGET\nTry 'prog run --help' for help.\n\nError: Missing argument 'TARGET'."},
        {{"run", "T", "-d"},
         "Usage: prog run [OPTIONS] TARGET\nTry 'prog run --help' for help.\n\nError: No such option: -d"},
        {{"run", "T", "U", "V"},
         "Usage: prog run [OPTIONS] TARGET\nTry 'prog run --help' for help.\n\nError: Got unexpected extra arguments "
         "(U V)"},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(f.report(c.args), c.report) << c.args.front();
    }
}

// A bad boolean from the environment is reported against the option by all its declared forms.
TEST(Parser, InvalidBooleanFromTheEnvironmentNamesTheOption) {
    Fixture f;
    f.env["PROG_DEBUG"] = "maybe";
    EXPECT_EQ(f.report({"run", "T"}),
              "Usage: prog [OPTIONS] COMMAND [ARGS]...\nTry 'prog --help' for help.\n\n"
              "Error: Invalid value for '--debug' / '-d': 'maybe' is not a valid boolean.");
}

// Usage errors exit with status 2 and keep the context that produced them.
TEST(Parser, UsageErrorsHaveStatusTwo) {
    Fixture f;
    try {
        f.main({"nope"});
        FAIL();
    } catch (const UsageError& e) {
        EXPECT_EQ(e.exit_code(), 2);
        EXPECT_TRUE(e.has_context());
    }
}

// With no arguments, help goes to out and main returns 0 before any callback. rfind(..., 0) == 0
// checks that the output starts with the usage line.
TEST(Parser, NoArgumentsPrintsHelpAndReturnsZero) {
    Fixture f;
    EXPECT_EQ(f.main({}), Value(0));
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.out.str().rfind("Usage: prog [OPTIONS] COMMAND [ARGS]...\n", 0), 0u);
}

// --help is handled before run's missing TARGET is checked: the group callback has run, run's has
// not, and run's usage is printed.
TEST(Parser, HelpIsEagerAndBeatsMissingArguments) {
    Fixture f;
    EXPECT_EQ(f.main({"run", "--help"}), Value(0));
    EXPECT_EQ(f.calls, std::vector<std::string>{"group"});
    EXPECT_EQ(f.out.str().rfind("Usage: prog run [OPTIONS] TARGET\n", 0), 0u);
}

// Eager options given on the command line are processed in the order typed (c, then a). The eager
// b follows with its default False, and the non-eager plain comes last.
TEST(Parser, EagerOptionsRunFirstInTheOrderGiven) {
    std::vector<std::string> seen;
    const auto record = [&](Context&, const Parameter& p, const Value& v) {
        seen.push_back(p.name() + "=" + v.str());
        return v;
    };
    CommandSettings s;
    s.add_help_option = false;
    s.params = {std::make_shared<Option>(std::vector<std::string>{"--plain"},
                                         OptionSettings{.is_flag = true, .callback = record}),
                std::make_shared<Option>(std::vector<std::string>{"--a"},
                                         OptionSettings{.is_flag = true, .callback = record, .is_eager = true}),
                std::make_shared<Option>(std::vector<std::string>{"--b"},
                                         OptionSettings{.is_flag = true, .callback = record, .is_eager = true}),
                std::make_shared<Option>(std::vector<std::string>{"--c"},
                                         OptionSettings{.is_flag = true, .callback = record, .is_eager = true})};
    Command command("cmd", std::move(s));
    // With add_help_option false, no help option joins the eager ones, so seen holds exactly the
    // four declared.
    command.main({"--plain", "--c", "--a"}, MainSettings{.prog_name = "cmd"});
    EXPECT_EQ(seen, (std::vector<std::string>{"c=True", "a=True", "b=False", "plain=True"}));
}

// Checks each combination of exists, file_okay and dir_okay against an existing file, an existing
// directory and a missing path; readable keeps its default of true.
TEST(Parser, PathChecks) {
    namespace fs = std::filesystem;
    const test_support::TempDir temp;
    const fs::path dir = temp.path();
    const fs::path file = temp.write("f.txt", "x");
    const fs::path missing = dir / "missing";
    const auto check = [](PathType::Settings s, const fs::path& p) -> std::string {
        try {
            PathType(s).convert(Value(p.string()));
            return "ok";
        } catch (const ConversionError& e) {
            return e.what();
        }
    };
    const PathType::Settings file_s{.exists = false, .file_okay = true, .dir_okay = false};
    const PathType::Settings dir_s{.exists = false, .file_okay = false, .dir_okay = true};
    const PathType::Settings efile_s{.exists = true, .file_okay = true, .dir_okay = false};
    const PathType::Settings edir_s{.exists = true, .file_okay = false, .dir_okay = true};
    // Messages quote the path with quote_text, so the expected strings are built the same way.
    const std::string d = quote_text(dir.string()), fi = quote_text(file.string()), m = quote_text(missing.string());
    EXPECT_EQ(check(file_s, file), "ok");
    // A missing path passes when exists is false, whatever kinds are allowed.
    EXPECT_EQ(check(file_s, missing), "ok");
    EXPECT_EQ(check(file_s, dir), "File " + d + " is a directory.");
    EXPECT_EQ(check(dir_s, dir), "ok");
    EXPECT_EQ(check(dir_s, missing), "ok");
    EXPECT_EQ(check(dir_s, file), "Directory " + fi + " is a file.");
    EXPECT_EQ(check(efile_s, missing), "File " + m + " does not exist.");
    EXPECT_EQ(check(efile_s, file), "ok");
    EXPECT_EQ(check(edir_s, missing), "Directory " + m + " does not exist.");
    // The path exists, so the kind check applies: a directory-only setting rejects the file.
    EXPECT_EQ(check(edir_s, file), "Directory " + fi + " is a file.");
    EXPECT_EQ(check(edir_s, dir), "ok");
    // An empty path is rejected before any file-system lookup.
    EXPECT_EQ(check(dir_s, ""), "An empty path names no directory.");  // never the current directory
    EXPECT_EQ(check(file_s, ""), "An empty path names no file.");
    // Kept exactly as typed: a relative path stays relative.
    EXPECT_EQ(PathType(dir_s).convert(Value("some/rel")).as_path(), fs::path("some/rel"));
}

}  // namespace
}  // namespace platform::cli

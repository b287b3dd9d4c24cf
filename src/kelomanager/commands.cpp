/*
 * Registers the manager's commands on a group: four advanced test commands and extract. The test
 * commands print a line, throw a plain error, throw a UserError, or throw StopAndExplore. Each
 * register function builds CommandSettings and calls group.command, which returns a registrar that
 * takes the callback receiving the context and parsed parameters. extract echoes the call as a
 * command line, then extracts to the destination made absolute, with its output indented under
 * that line.
 */
#include "kelomanager/commands.hpp"

#include <filesystem>
#include <stdexcept>

#include "Core/CmdLine/path_types.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/Inspect/stop_and_explore.hpp"
#include "Core/errors.hpp"
#include "kelomanager/echo_cmdline_call.hpp"
#include "kelomanager/extract.hpp"
#include "velkor/detail/vq/echo.hpp"
#include "velkor/detail/vq/echo_indent.hpp"

namespace kelomanager {
namespace {

using platform::Value;
using platform::cli::Context;

void say(const std::string& line) { vq::echo(Value(line)); }

platform::cli::CommandSettings with_short_help(const char* short_help) {
    platform::cli::CommandSettings s;
    s.short_help = short_help;
    return s;
}

// Absolute against the current directory; "." parts go, links and ".." are left as they are.
std::filesystem::path absolute_without_dots(const std::filesystem::path& path) {
    std::filesystem::path result;
    // Example: with the current directory "/home/u", "./out/." becomes "/home/u/./out/." and then
    // "/home/u/out". A trailing separator yields an empty part, which is dropped too.
    for (const auto& part : std::filesystem::absolute(path)) {
        if (part != "." && !part.empty()) result /= part;
    }
    return result;
}

// Marks the test commands as advanced; extract is registered without it and stays a basic command.
const core::cmdline::CommandOptions ADVANCED{.advanced = true, .cls = {}};

const char* const RAISE_STOP_AND_EXPLORE_HELP =
    "Raise StopAndExplore exception.\n"
    "\n"
    "\b\n"
    "The exception carries the variables of the command. To look at them,\n"
    "run the manager with this command under a debugger that stops where\n"
    "exceptions are thrown, for example:\n"
    "\n"
    "\b\n"
    "    gdb -ex 'catch throw' --args kelomanager raise-stop-and-explore\n"
    "\n"
    "\b\n"
    "There [b green]test_value[/] and [b green]test_func[/] are visible in the\n"
    "frame of the command.";

}  // namespace

void register_nop(core::cmdline::GroupBase& group) {
    // group.command returns a registrar that is called at once with the command's callback.
    group.command("nop", with_short_help("Don't do anything"), ADVANCED)([](Context&, const platform::Mapping&) {
        say("Doing nothing");
        return Value();
    });
}

void register_force_error(core::cmdline::GroupBase& group) {
    group.command("force-error", with_short_help("Raise test exception"), ADVANCED)(
        [](Context&, const platform::Mapping&) -> Value { throw std::runtime_error("Test Exception"); });
}

void register_force_user_error(core::cmdline::GroupBase& group) {
    group.command("force-user-error", with_short_help("Raise test exception"), ADVANCED)(
        [](Context&, const platform::Mapping&) -> Value { throw core::UserError("Test UserError"); });
}

void register_raise_stop_and_explore(core::cmdline::GroupBase& group) {
    auto settings = with_short_help("Raise StopAndExplore exception");
    settings.help = RAISE_STOP_AND_EXPLORE_HELP;
    group.command("raise-stop-and-explore", settings, ADVANCED)([](Context&, const platform::Mapping&) -> Value {
        // test_func exists only so that it is in the command's frame for a debugger; the void cast
        // marks it as used.
        const Value test_value = 123;
        const auto test_func = [] { say("In test func"); };
        (void)test_func;
        say("Raising StopAndExplore: test_value and test_func are visible where it is caught in a debugger.");
        // The mapping carries the text "<function test_func>" in place of the lambda itself.
        throw core::inspect::StopAndExplore(
            platform::Mapping{{"test_value", test_value}, {"test_func", Value("<function test_func>")}});
    });
}

void register_extract(core::cmdline::GroupBase& group) {
    platform::cli::CommandSettings settings;
    settings.short_help = "Extract Ostrel binaries";
    settings.help = "Extract Ostrel binaries to DEST_DIR";
    // A single positional argument checked as a DIR path and shown as DEST_DIR in help.
    settings.params = {std::make_shared<platform::cli::Argument>(
        "dest_dir", platform::cli::ArgumentSettings{.type = core::cmdline::DIR(), .metavar = "DEST_DIR"})};
    group.command("extract", settings)([](Context&, const platform::Mapping& params) -> Value {
        const std::filesystem::path dest = params.at("dest_dir").as_path();
        // The destination is echoed as given, before it is made absolute, so the line matches what
        // was typed.
        echo_cmdline_call({Value("kelomanager"), Value("extract"), Value(core::filetools::path_to_utf8(dest))});
        // The indentation scope lasts until the callback returns, so extract's messages appear
        // indented under the echoed line.
        const auto indentation = vq::echo_indent().scope();
        // extract expects an absolute destination; extract strips "." parts itself but does not
        // make the path absolute.
        extract(absolute_without_dots(dest));
        return Value();
    });
}

}  // namespace kelomanager

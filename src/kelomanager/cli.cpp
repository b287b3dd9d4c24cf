/*
 * Builds the manager's command group once, registers its commands once, and runs the group on the
 * process's arguments. run_kelomanager stores the arguments for the log and hands them to
 * cli_main, which calls the group's main with the exception logger. The group's own callback logs
 * the command line. Its decorator wraps every command so that each call and its parameters are
 * logged on a child of the entry-point logger. Errors go through handle_user_error. Every logger
 * is named PROG_NAME plus one dot-separated suffix.
 */
#include "kelomanager/cli.hpp"

#include <algorithm>
#include <memory>

#include "Core/CmdLine/cli_main.hpp"
#include "Core/CmdLine/rich_help_formatter.hpp"
#include "Core/Logging/log_func_call.hpp"
#include "Core/TextTools/list2cmdline.hpp"
#include "Core/Win/terminal.hpp"
#include "kelomanager/commands.hpp"
#include "kelomanager/log_file.hpp"
#include "kelomanager/program_names.hpp"

namespace kelomanager {
namespace {

// The process's arguments after the program path, for the "User invoked" record.
std::vector<std::string>& invoked_args() {
    // A function-local static is built on its first call. run_kelomanager writes it and
    // log_command_line reads it.
    static std::vector<std::string> args;
    return args;
}

// Logs each call of a command at DEBUG on its own logger, with the parameters it got.
core::cmdline::CommandDecorator log_command_call(core::logging::CallableMsgLoggerAdapter log, const std::string& name) {
    // Two layers: the outer lambda takes a command's callback and returns a replacement, and the
    // inner one runs the original through log_func_call. log and name are captured by value so
    // they outlive this call.
    return [log, name](platform::cli::Callback f) -> platform::cli::Callback {
        return [log, name, f = std::move(f)](platform::cli::Context& ctx, const platform::Mapping& params) {
            const auto logged = core::logging::log_func_call<platform::Value>(
                log, name, [&](const platform::Mapping& args) { return f(ctx, args); });
            return logged(params);
        };
    };
}

void log_command_line() {
    // A lazy message: the command line is put together only when INFO is enabled.
    get_logger("cmdline").info([](const core::logging::LogFn& log) {
        // The program is named by PROG_NAME rather than by the path it was started from, since
        // invoked_args holds only the arguments after that path.
        std::vector<std::string> words{PROG_NAME};
        words.insert(words.end(), invoked_args().begin(), invoked_args().end());
        const std::string message = "User invoked: " + core::texttools::list2cmdline(words);
        // A dashed rule as long as the message is logged first to set the record apart: a
        // 40-character message gets 40 dashes.
        log("%s", platform::Value(std::string(message.size(), '-')));
        log("%s", platform::Value(message));
    });
}

}  // namespace

core::logging::CallableMsgLoggerAdapter get_logger(std::string_view name) {
    // Only the text after the last dot is kept: "a.b.extract" gives PROG_NAME + ".extract", and a
    // name without a dot is used whole; a trailing dot leaves an empty suffix.
    const auto dot = name.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? name : name.substr(dot + 1);
    return core::logging::getLogger(std::string(PROG_NAME) + "." + std::string(last));
}

core::logging::CallableMsgLoggerAdapter entry_point_logger() { return get_logger("entry-point"); }

core::logging::CallableMsgLoggerAdapter exception_logger() { return get_logger("exception"); }

core::cmdline::Group& kelomanager_group() {
    // A static initialised by an immediately invoked lambda is built once. It is returned by
    // reference, so load_commands and every caller add to and run the same group.
    static core::cmdline::Group group = [] {
        core::cmdline::Settings s;
        s.command.epilog = std::string("Use '") + PROG_NAME + " COMMAND --help' to get help for COMMAND.";
        // The group's own callback only logs the command line and returns an empty Value.
        s.command.callback = [](platform::cli::Context&, const platform::Mapping&) {
            log_command_line();
            return platform::Value();
        };
        // The logger is fetched once and copied into the handler.
        const core::cmdline::ExceptionLogger logger = exception_logger();
        s.on_exception = [logger](const std::exception_ptr& error) {
            return core::cmdline::handle_user_error(error, logger);
        };
        // Called once per command with its name, so the "extract" command logs its calls on the
        // child "extract" of the entry-point logger.
        s.make_command_decorator = [](const std::string& name, const platform::cli::CommandSettings&) {
            return log_command_call(entry_point_logger().getChild(name), name);
        };
        s.logging.get_log_file = log_file_in_exe_dir;
        // Help is laid out for the console: its width capped at 112, less 2.
        const int columns = core::win::width();
        s.command.context_settings.terminal_width = columns;
        // Example: a 200-column console gives a content width of 110, and an 80-column one gives
        // 78.
        s.command.context_settings.max_content_width = std::min(columns, 112) - 2;
        s.command.context_settings.formatter_factory = [](const platform::cli::Context& ctx) {
            return std::make_unique<core::cmdline::RichHelpFormatter>(platform::term::ThemeMap{}, std::nullopt,
                                                                      ctx.max_content_width, ctx.terminal_width);
        };
        return core::cmdline::Group(PROG_NAME, std::move(s));
    }();
    return group;
}

void load_commands() {
    // The static bool is initialised by one run of the lambda, so a second call of load_commands
    // registers nothing again.
    static const bool loaded = [] {
        auto& group = kelomanager_group();
        register_nop(group);
        register_force_error(group);
        register_force_user_error(group);
        register_raise_stop_and_explore(group);
        register_extract(group);
        return true;
    }();
    (void)loaded;
}

platform::Value run_kelomanager(const std::vector<std::string>& args) {
    // The arguments must be stored before the group runs, because its callback reads them when it
    // logs the command line.
    invoked_args() = args;
    // cli_main returns a callable that wraps the group's main with the exception logger; it is
    // called at once on the same arguments.
    const auto run = core::cmdline::cli_main(
        [](const std::vector<std::string>& arguments) {
            platform::cli::MainSettings settings;
            settings.prog_name = PROG_NAME;
            settings.auto_envvar_prefix = SCREAMING_CASE_PROG_NAME;
            return kelomanager_group().main(arguments, settings);
        },
        exception_logger());
    return run(args);
}

}  // namespace kelomanager

/*
 * Builds the installer's one command and runs it. `run_install_kelomanager` passes the arguments
 * to `cli_main` with the exception logger, and `cli_main` calls `install_command().main`. The
 * command's callback reads the parsed `dest_dir`, echoes the call and installs. The two logging
 * hooks, `locate_logging_config` and `installation_log_file`, first point the `EXE_DIR`
 * substitution at that same parsed destination, which they read from the current command context.
 * So they only work while a command is running, and outside one they throw `logic_error`.
 */
#include "install-kelomanager/cli.hpp"

#include <algorithm>
#include <memory>

#include "Core/CmdLine/cli_main.hpp"
#include "Core/CmdLine/path_types.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/Logging/substitutions.hpp"
#include "Core/Win/terminal.hpp"
#include "install-kelomanager/install.hpp"
#include "install-kelomanager/program_names.hpp"
#include "kelomanager/log_file.hpp"
#include "kelomanager/program_names.hpp"
#include "velkor/detail/vq/command_echo.hpp"
#include "velkor/detail/vq/echo_indent.hpp"

namespace install_kelomanager {
namespace {

using core::filetools::native_text;
using core::filetools::path_to_utf8;

// Every reader of the destination goes through this one key, which must match the argument name
// declared in `install_command`. The value is the path as parsed and is never made absolute.
std::filesystem::path dest_dir_of(const platform::Mapping& params) { return params.at("dest_dir").as_path(); }

platform::Value install_callback(platform::cli::Context&, const platform::Mapping& params) {
    const std::filesystem::path dest = dest_dir_of(params);
    // The echo names the program and the destination. The indentation scope is held until the
    // callback returns, so whatever the installation echoes is indented beneath this line.
    vq::echo_vq_call({PROG_NAME, path_to_utf8(dest)});
    const auto indentation = vq::echo_indent().scope();
    install_kelomanager(dest);
    return platform::Value();
}

// ${EXE_DIR} names the installation directory, so that the manager's logging configuration
// logs where the installed manager will.
void point_exe_dir_at_destination(const char* caller) {
    // A context exists only while a command runs; calling this from anywhere else is a programming
    // error, and the message names the calling hook.
    platform::cli::Context* ctx = platform::cli::get_current_context();
    if (ctx == nullptr) throw std::logic_error(std::string(caller) + ": no command is running");
    // This is set before the log file or configuration is resolved, so `${EXE_DIR}` expands to the
    // destination rather than to the installer's own directory.
    core::logging::set_substitution("EXE_DIR", native_text(dest_dir_of(ctx->params)));
}

}  // namespace

core::logging::CallableMsgLoggerAdapter exception_logger() { return base_logger().getChild("exception"); }

std::optional<std::filesystem::path> installation_log_file(const std::optional<std::string>& app_name,
                                                           const std::optional<std::string>& app_author,
                                                           const std::optional<std::string>& app_version) {
    // The substitution must come first, because `log_file_in_exe_dir` resolves against `EXE_DIR`.
    point_exe_dir_at_destination("installation_log_file");
    return kelomanager::log_file_in_exe_dir(app_name, app_author, app_version);
}

std::optional<std::filesystem::path> locate_logging_config(const std::optional<std::string>&,
                                                           const std::optional<std::string>&,
                                                           const std::optional<std::string>&) {
    point_exe_dir_at_destination("locate_logging_config");
    // With a packed resource directory P, this gives `P/_velkor/kelomanager-logging.yaml`, as the
    // test checks.
    const std::filesystem::path config = get_bin_dir() / LOGGING_CONFIG_FILE_NAME;
    base_logger().debug("Default log file is %s", platform::Value(path_to_utf8(config)));
    return config;
}

core::cmdline::Command& install_command() {
    // This is a function-local static, so it is built once on first use; the default destination
    // and the console width are read only at that moment.
    static core::cmdline::Command command = [] {
        core::cmdline::Settings s;
        s.command.help = std::string("Install ") + kelomanager::PROG_NAME + " into DEST_DIR (default " +
                         native_text(default_dest_dir()) + ")";
        // There is one positional argument and no options of its own. Its default is the platform
        // destination, and its `DIR` type validates the value as a directory path.
        s.command.params = {std::make_shared<platform::cli::Argument>(
            "dest_dir", platform::cli::ArgumentSettings{.default_value = platform::Value(default_dest_dir()),
                                                        .type = core::cmdline::DIR(),
                                                        .metavar = "DEST_DIR"})};
        s.command.callback = install_callback;
        // The logger is copied into the handler, so the handler does not depend on this local
        // outliving construction.
        const core::cmdline::ExceptionLogger logger = exception_logger();
        s.on_exception = [logger](const std::exception_ptr& error) {
            return core::cmdline::handle_user_error(error, logger);
        };
        s.logging.app_name = kelomanager::PROG_NAME;
        // Both hooks read the running context, so they only work when the command machinery calls
        // them during the run.
        s.logging.get_logging_cfg = locate_logging_config;
        s.logging.get_log_file = installation_log_file;
        // Help is laid out for the console: its width capped at 112, less 2; the parser's
        // plain formatter.
        const int columns = core::win::width();
        s.command.context_settings.terminal_width = columns;
        // For example, an 80-column console gives 78 and a 150-column one gives 110.
        s.command.context_settings.max_content_width = std::min(columns, 112) - 2;
        return core::cmdline::Command(PROG_NAME, std::move(s));
    }();
    return command;
}

platform::Value run_install_kelomanager(const std::vector<std::string>& args) {
    // `cli_main` wraps the parse-and-run lambda in its guard with the exception logger and returns
    // a callable, which is then applied to `args`.
    const auto run = core::cmdline::cli_main(
        [](const std::vector<std::string>& arguments) {
            platform::cli::MainSettings settings;
            settings.prog_name = PROG_NAME;
            // Passing `prog_name` makes usage and errors show the installer's name, not the
            // executable path.
            return install_command().main(arguments, settings);
        },
        exception_logger());
    return run(args);
}

}  // namespace install_kelomanager

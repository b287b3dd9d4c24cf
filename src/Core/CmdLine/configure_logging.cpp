/*
 * Adds the logging options to a command and wraps its callback so that logging is configured on
 * each invocation. `path_option` builds the two file options. The wrapped callback reads the mode
 * flags that the mode options left in `debug_ctx` and pulls the two path values out of the
 * parameters. It then settles the application name and calls `core::logging::configure_logging`
 * before it passes the remaining parameters to the original callback.
 */
#include "Core/CmdLine/configure_logging.hpp"

#include <iostream>
#include <memory>

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/CmdLine/mode_options.hpp"
#include "Platform/Logging/basic_config.hpp"
#include "Platform/Logging/logger.hpp"

namespace core::cmdline {
namespace {

std::shared_ptr<Option> path_option(const std::string& decl, std::string help) {
    platform::cli::OptionSettings s;
    s.help = std::move(help);
    s.metavar = "FILE";
    // A path as typed; whether it exists is the logging configuration's business.
    s.type = std::make_shared<const platform::cli::PathType>(
        platform::cli::PathType::Settings{.exists = false, .file_okay = true, .dir_okay = true, .readable = false});
    return std::make_shared<Option>(std::vector<std::string>{decl}, std::move(s), OptionExtras{.advanced = true});
}

const char* const LOGGING_CONFIG_HELP =
    "Configure logging with FILE (YAML format).\n"
    "\n"
    "If not given, logging configuration file is searched for in standard application data\n"
    "directories or computed from command line options: --debug, --verbose and --quiet. Use\n"
    "--debug-logging-config option to see the details.";

// An option that was not given arrives as null and maps to std::nullopt rather than to an empty
// path.
std::optional<std::filesystem::path> optional_path(const platform::Value& value) {
    if (value.is_null()) return std::nullopt;
    return value.as_path();
}

}  // namespace

CommandDef configure_logging_decorator(CommandDef f, const LoggingSettings& settings) {
    f = verbose_option(std::move(f));
    f = quiet_option(std::move(f));
    f = debug_option(std::move(f));
    f.params.push_back(path_option("--logging-config", LOGGING_CONFIG_HELP));
    f.params.push_back(path_option(
        "--log-file", "Set log file name to be used in logging configuration filewith `${CLI_LOG_FILENAME}`."));
    f = debug_logging_config_option(std::move(f));

    // The name is shared and mutable so that a name found from the program name on the first
    // invocation is kept for later ones; each copy of the callback copies the pointer, not the
    // value.
    auto app_name = std::make_shared<std::optional<std::string>>(settings.app_name);
    f.callback = [inner = std::move(f.callback), app_name, settings](platform::cli::Context& ctx,
                                                                     const platform::Mapping& params) {
        // Runs before anything below logs, so the debug messages of this callback go to standard
        // error at DEBUG level.
        if (debug_ctx().debug_logging_config()) {
            platform::logging::BasicConfig config;
            config.format = "%(name)s:%(levelname)s: %(message)s";
            config.level = platform::logging::DEBUG;
            config.stream = &std::cerr;
            platform::logging::basicConfig(config);
        }
        // `rest` is a copy: the callback's own `params` stays untouched, and only `rest`, without
        // the two path keys, reaches the inner function.
        platform::Mapping rest = params;
        const platform::Value logging_config =
            rest.contains("logging_config") ? rest.at("logging_config") : platform::Value();
        const platform::Value log_file = rest.contains("log_file") ? rest.at("log_file") : platform::Value();
        rest.erase("log_file");
        rest.erase("logging_config");
        auto& log = platform::logging::get_logger("Core.CmdLine.configure_logging");
        log.debug("Logging config file from CLI args: %s", logging_config);
        // A name from the settings wins. Otherwise the root context's info name is taken once; on
        // a later call `*app_name` is already set and is reused.
        if (settings.app_name) {
            log.debug("Application name given by the program: %s", platform::Value(*settings.app_name));
        } else if (!*app_name) {
            *app_name = ctx.find_root().info_name();
            log.debug("Application from prog_name: %s", platform::Value(**app_name));
        }
        core::logging::configure_logging({.debug = debug_ctx().debug(),
                                          .verbose = debug_ctx().verbose(),
                                          .quiet = debug_ctx().quiet(),
                                          .logging_config_file = optional_path(logging_config),
                                          .get_logging_cfg = settings.get_logging_cfg,
                                          .get_log_file = settings.get_log_file,
                                          .log_file = optional_path(log_file),
                                          .app_name = *app_name,
                                          .app_author = settings.app_author,
                                          .app_version = settings.app_version});
        // Without an inner callback the wrapper still configures logging and returns a null value.
        return inner ? inner(ctx, rest) : platform::Value();
    };
    return f;
}

CommandDef configure_logging(CommandDef f) { return configure_logging_decorator(std::move(f), LoggingSettings{}); }

}  // namespace core::cmdline

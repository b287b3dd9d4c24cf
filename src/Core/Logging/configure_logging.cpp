/*
 * Sets up the logging facility from command-line flags and an optional YAML configuration.
 * configure_logging derives the level and stores it, together with the log file path, as globals
 * that configurations refer to. It picks a configuration file (explicit, computed by a function,
 * or the highest-priority one found by the search), or else falls back to a built-in console
 * configuration. It then merges in top-level defaults, fills substitutions in filename values and
 * applies the result. Errors in filling or applying are rethrown nested in a ConfigError whose
 * message names the file, the key path, its place and the innermost reason.
 */
#include "Core/Logging/configure_logging.hpp"

#include <system_error>

#include "Core/App/operation_context.hpp"
#include "Core/App/program_location.hpp"
#include "Core/Config/config_files.hpp"
#include "Core/Config/config_format.hpp"
#include "Core/Config/config_operations.hpp"
#include "Core/Config/config_path.hpp"
#include "Core/Config/config_source.hpp"
#include "Core/Config/search_order.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/Inspect/src_info.hpp"
#include "Core/Logging/logging_factories.hpp"
#include "Core/Logging/logging_globals.hpp"
#include "Core/Logging/substitutions.hpp"
#include "Core/TextTools/indent.hpp"
#include "Core/Yaml/style_yaml.hpp"
#include "Platform/Dirs/standard_dirs.hpp"
#include "Platform/Logging/dict_config.hpp"
#include "Platform/Logging/log_record.hpp"

namespace core::logging {
namespace fs = std::filesystem;
using platform::List;
using platform::Mapping;
using platform::Value;

namespace {

// A function-local static, so the adapter is built when this file first logs and is reused after
// that.
const CallableMsgLoggerAdapter& configure_logging_logger() {
    static const CallableMsgLoggerAdapter log = getLogger("Core.Logging.configure_logging");
    return log;
}

Value path_value(const fs::path& path) { return Value(core::filetools::native_text(path)); }

// An empty Value stands for "no path", so the debug messages can show a function that returned
// nothing.
Value optional_path_value(const std::optional<fs::path>& path) { return path ? path_value(*path) : Value(); }

// "<author>/<app>/<version>" below a platform directory, as the configuration places use it.
fs::path with_app_part(fs::path dir, const std::optional<std::string>& author, const std::string& app,
                       const std::optional<std::string>& version) {
    // An empty author is skipped, just like a missing one. Example: author "a", app "b" and
    // version "1" give dir/a/b/1.
    if (author && !author->empty()) dir /= core::filetools::utf8_to_path(*author);
    dir /= core::filetools::utf8_to_path(app);
    if (version) dir /= core::filetools::utf8_to_path(*version);
    return dir;
}

fs::path compute_log_file(const ConfigureLoggingArgs& args, const std::string& app_name) {
    // The custom function wins only when it returns a path; when it returns nothing, the default
    // algorithm below runs.
    if (args.get_log_file) {
        // Arguments are built before the adapter checks the level, so describe() is guarded here
        // to run only when DEBUG is on.
        if (configure_logging_logger().isEnabledFor(DEBUG)) {
            configure_logging_logger().debug("Computing log file with custom function %s",
                                             Value(args.get_log_file.describe()));
        }
        const auto computed = args.get_log_file(app_name, args.app_author, args.app_version);
        configure_logging_logger().debug("Computed log file: %s", optional_path_value(computed));
        if (computed) return *computed;
    }
    configure_logging_logger().debug("Computing log file with default algorithm");
    // Example: app "tool" with no author or version gives user_log_dir()/tool/tool.log.
    fs::path file = with_app_part(platform::dirs::user_log_dir(), args.app_author, app_name, args.app_version) /
                    core::filetools::utf8_to_path(app_name + ".log");
    configure_logging_logger().debug("Default log file is %s", path_value(file));
    return file;
}

// The logging configuration file to read, and whose files it may be: a file that the search
// found must be one that may configure the program (`find_config_files`), checked again as it
// is read; a file the user or the program named is read whoever owns it.
struct ChosenConfigFile {
    std::optional<fs::path> file;
    // Stays anyone for a file the user named or a function computed; only a file found by the
    // search is restricted.
    core::app::FileOwners owners = core::app::FileOwners::anyone;
};

ChosenConfigFile choose_config_file(const ConfigureLoggingArgs& args, const std::string& app_name) {
    // An explicit file comes before the custom function, and the function comes before the search.
    std::optional<fs::path> file = args.logging_config_file;
    core::app::FileOwners owners = core::app::FileOwners::anyone;
    if (!file && args.get_logging_cfg) {
        if (configure_logging_logger().isEnabledFor(DEBUG)) {
            configure_logging_logger().debug("Computing logging configuration file with custom function %s",
                                             Value(args.get_logging_cfg.describe()));
        }
        file = args.get_logging_cfg(app_name, args.app_author, args.app_version);
        configure_logging_logger().debug("Computed config file: %s", optional_path_value(file));
    }
    if (!file) {
        const std::string name = app_name + "-logging.yaml";
        configure_logging_logger().debug("Computing logging configuration file with default algorithm");
        configure_logging_logger().debug("Default logging configuration file name is %s", Value(name));
        const auto found = config::find_config_files(
            config::default_config_file_search_order(name, app_name, args.app_author, args.app_version));
        // Only the highest-priority file counts: logging configurations are not merged.
        if (!found.empty()) {
            // back() is taken as the highest-priority match, so the search result lists the lowest
            // priority first.
            file = found.back();
            // A file found by the search must pass the ownership check again when it is read.
            owners = core::app::FileOwners::trusted;
        }
    }
    if (file) configure_logging_logger().debug("Computed logging configuration file: %s", path_value(*file));
    return {file, owners};
}

config::ConfigDict read_or_default(const ChosenConfigFile& chosen, const std::string& level) {
    const std::optional<fs::path>& file = chosen.file;
    std::error_code ec;
    // The error_code overload keeps a missing or inaccessible path from throwing; such a path
    // counts as not a regular file, and the default configuration is used.
    if (file && fs::is_regular_file(*file, ec)) {
        configure_logging_logger().debug("Reading logging configuration from %s", path_value(*file));
        return core::app::operation_context("reading logging configuration file " + core::filetools::native_text(*file),
                                            [&] { return config::read_config_file(*file, chosen.owners); });
    }
    if (!file) {
        configure_logging_logger().debug("No logging configuration file found");
    } else {
        configure_logging_logger().debug("Logging configuration file %s does not exist or is not a regular file",
                                         path_value(*file));
    }
    configure_logging_logger().debug("Using default logging configuration");
    // The built-in configuration depends on the level: it is detailed only at DEBUG.
    return default_logging_config(level);
}

const config::ConfigDict& top_level_defaults() {
    // The source is marked "by default", and cannot_apply shows that source for faults in these
    // keys.
    static const config::ConfigDict defaults = config::set_config_source(
        Value(Mapping{{"disable_existing_loggers", false}, {"version", 1}}), config::text_source("by default"));
    return defaults;
}

void log_substitutions(const Mapping& substitutions) {
    // Returns before building the listing when DEBUG is off, since the listing is only for that
    // message.
    if (!configure_logging_logger().isEnabledFor(DEBUG)) return;
    std::string lines;
    for (const auto& [name, value] : substitutions) {
        if (!lines.empty()) lines += '\n';
        lines += "    ${" + name.str() + "} -> " + core::filetools::quote_repr(value.str());
    }
    configure_logging_logger().debug("Available substitutions:\n%s", Value(lines));
}

bool is_filename_value(const core::CfgPath& path) {
    // Selects values whose last key is the text "filename"; an empty path or a numeric last
    // element is never selected.
    return !path.empty() && path.back().is_text() && path.back().as_text() == "filename";
}

// "line 7, column 12" of a source's location ":7:12"; empty without one.
std::string line_and_column(const std::string& location) {
    const auto colon = location.find(':', 1);
    if (!location.starts_with(':') || colon == std::string::npos) return {};
    return "line " + location.substr(1, colon - 1) + ", column " + location.substr(colon + 1);
}

// The first line of a configuration the facility cannot apply: the file (or the built-in
// configuration), the key path at fault with its line and column, and the reason, which is
// the innermost error's message.
std::string cannot_apply(const std::optional<fs::path>& file, const config::ConfigDict& config,
                         const core::CfgPath& key_path, const std::exception_ptr& error) {
    const auto chain = platform::logging::exception_chain(error);
    // The innermost exception of the nested chain gives the reason; an empty chain reads "unknown
    // error".
    const std::string reason = chain.empty() ? "unknown error" : platform::logging::exception_message(chain.back());
    std::string text =
        file ? "Cannot apply logging configuration file " + platform::quote_text(core::filetools::native_text(*file))
             : std::string("Cannot apply the built-in logging configuration");
    if (!key_path.empty()) {
        text += ": " + config::format_path(key_path);
        std::string place;
        // A key with no recorded source, or a null one, gets no place in parentheses.
        if (const std::optional<config::SourcePtr> source = config.source().find(key_path); source && *source) {
            if (const auto* in_file = dynamic_cast<const config::FileConfigSource*>(source->get())) {
                // A file source without a location gives empty text, so nothing is added in
                // parentheses.
                place = line_and_column(in_file->location().value_or(""));
            } else {
                place = (*source)->str();  // "by default", "computed from ..."
            }
        }
        if (!place.empty()) text += " (" + place + ")";
    }
    return text + ": " + reason;
}

}  // namespace

std::string AppPathFunction::describe() const {
    // A function pointer whose source can be found is described by that source; otherwise where_
    // is described.
    if (function_ != nullptr) {
        if (const auto info = core::inspect::function_src_info(function_)) return core::inspect::src_info(*info);
    }
    return core::inspect::src_info(where_);
}

std::string logging_level_by_cli_options(bool debug, bool quiet, bool verbose) {
    configure_logging_logger().debug("Computing logging level by options: debug=%s, quiet=%s and verbose=%s", debug,
                                     quiet, verbose);
    // Debug overrides everything. Examples: no flags give CRITICAL, verbose gives INFO, verbose
    // with quiet gives WARNING, and quiet alone stays CRITICAL.
    std::string level = "CRITICAL";
    if (verbose) level = quiet ? "WARNING" : "INFO";
    if (debug) level = "DEBUG";
    configure_logging_logger().debug("Computed logging level: %s", Value(level));
    return level;
}

config::ConfigDict default_logging_config(const std::string& level) {
    // Only DEBUG gets the detailed formatter with time, thread and logger name; every other level
    // prints the bare message after the scope indent.
    const bool detailed = level == "DEBUG";
    const Mapping config{
        {"root", Mapping{{"level", "ext://Core.Logging.level"}, {"handlers", List{"console"}}}},
        {"handlers",
         Mapping{{"console", Mapping{{"()", "logging.StreamHandler"},
                                     {"stream", "ext://sys.stdout"},
                                     {"formatter", detailed ? "detailed" : "raw"},
                                     {"filters", List{"add_logging_indent_filter", "add_color_level_name_filter"}}}}}},
        {"formatters",
         Mapping{
             {"raw",
              Mapping{
                  {"()", "ext://Core.Logging.PrefixedFormatter"}, {"prefix", "%(indent)s"}, {"format", "%(message)s"}}},
             {"detailed", Mapping{{"datefmt", "%Y-%m-%d %H:%M:%S"},
                                  {"format", "[%(asctime)s] %(thread)6d %(name)s:%(color_levelname)s: %(message)s"}}}}},
        {"filters",
         Mapping{{"add_logging_indent_filter", Mapping{{"()", "ext://Core.Logging.AddLoggingScopeIndentFilter"},
                                                       {"record_field", "indent"},
                                                       {"indent", "  "}}},
                 {"add_color_level_name_filter",
                  Mapping{{"()", "ext://Core.Logging.AddColorLevelNameFilter"}, {"record_field", "color_levelname"}}}}},
        {"loggers", Mapping{{"Core.Logging.LoggingScope", Mapping{{"level", "CRITICAL"}}}}},
    };
    // Every key is first marked "by default", and an error message shows that as the key's place.
    config::ConfigDict dict = config::set_config_source(Value(config), config::text_source("by default"));
    // The formatter is the one value chosen by level, so its source is overwritten as computed.
    // cannot_apply then reports that for a fault there.
    if (!detailed) {
        dict.source().set(core::CfgPath{"handlers", "console", "formatter"},
                          config::text_source("computed from " + level + " logging level"));
    }
    return dict;
}

void log_config(const LogFn& log, const config::ConfigDict& config) {
    // Indenting by two spaces sets the YAML apart from the heading line in the log output.
    const std::string text = core::texttools::indent(core::yaml::style_yaml(config::format_config(config)), "  ");
    log("Final logging configuration:\n%s", Value(text));
}

void configure_logging(const ConfigureLoggingArgs& args) {
    install_logging_extensions();
    const std::string level = logging_level_by_cli_options(args.debug, args.quiet, args.verbose);
    configure_logging_logger().debug(
        "Setting global logging level to %s. Logging config can use it by ext://Core.Logging.level", Value(level));
    set_logging_level(level);

    // Asked only when no name is given: its first call logs that the name comes from the program's file.
    const std::string app_name = args.app_name ? *args.app_name : core::app::default_app_name();

    // An explicit log file skips the computation and its debug messages.
    const fs::path log_file = args.log_file ? *args.log_file : compute_log_file(args, app_name);
    configure_logging_logger().debug(
        "Setting global logging file name to %s. Logging config can use it by ${CLI_LOG_FILENAME}",
        path_value(log_file));
    // This is set before the substitutions are gathered, so ${CLI_LOG_FILENAME} has a value to
    // fill in.
    set_log_filename(log_file);

    const ChosenConfigFile chosen_file = choose_config_file(args, app_name);
    const std::optional<fs::path>& file = chosen_file.file;
    const config::ConfigDict chosen = read_or_default(chosen_file, level);
    // Merging before substitution lets the default keys and the chosen ones be filled, and their
    // errors reported, as one dictionary.
    const config::ConfigDict merged = config::merge_configs(top_level_defaults(), chosen);

    const Mapping substitutions = _get_substitutions(app_name, args.app_author, args.app_version);
    log_substitutions(substitutions);
    // Values are filled one at a time, so a failing one is the last the predicate accepted.
    core::CfgPath filling;
    // Each accepted path is recorded before its value is filled, so when filling throws, `filling`
    // names the key at fault. It stays empty if no filename value was reached.
    const auto fill_filenames = [&filling](const core::CfgPath& path, const Value&) {
        if (!is_filename_value(path)) return false;
        filling = path;
        return true;
    };
    const config::ConfigDict resolved = [&] {
        try {
            return config::resolve_config_values(merged, substitutions, fill_filenames);
        } catch (...) {
            // The nested exception keeps the original error, and the ConfigError carries the
            // failing key path for callers.
            std::throw_with_nested(
                platform::logging::ConfigError(cannot_apply(file, merged, filling, std::current_exception()), filling));
        }
    }();

    // As a lazy message, the whole configuration is rendered as YAML only when DEBUG is enabled.
    configure_logging_logger().debug([&resolved](const LogFn& log) { log_config(log, resolved); });
    try {
        // Only a ConfigError is rewrapped, using its own key path to locate the fault in the
        // resolved configuration; any other exception passes through unchanged.
        platform::logging::dictConfig(resolved.as_value());
    } catch (const platform::logging::ConfigError& e) {
        // Not the user's error (the run ends abnormally), but told where it is.
        std::throw_with_nested(platform::logging::ConfigError(
            cannot_apply(file, resolved, e.key_path(), std::current_exception()), e.key_path()));
    }
}

}  // namespace core::logging

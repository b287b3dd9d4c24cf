#pragma once
// Setting up the whole logging of a run, once, from the command-line options: the level, the
// log file name, one configuration file (or the built-in default) with the source of every
// value, its file names filled in, handed to the logging facility.
#include <concepts>
#include <filesystem>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>

#include "Core/Config/config_dict.hpp"
#include "Core/Inspect/src_info.hpp"
#include "Core/Logging/callable_msg_logger_adapter.hpp"

namespace core::logging {

/// A program-supplied function that computes a path from the application's name, author and
/// version (nothing: use the default), with what the debug log names it by: a plain function
/// by its own name and definition, anything else (a lambda) by the place where the program
/// handed it over.
class AppPathFunction {
public:
    using Fn = std::function<std::optional<std::filesystem::path>(const std::optional<std::string>& app_name,
                                                                  const std::optional<std::string>& app_author,
                                                                  const std::optional<std::string>& app_version)>;

    AppPathFunction() = default;
    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, AppPathFunction> && std::constructible_from<Fn, F>)
    // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): a function, never an AppPathFunction
    AppPathFunction(F&& fn, std::source_location where = std::source_location::current())
        : fn_(std::forward<F>(fn)), where_(where) {
        using Plain = std::decay_t<F>;
        if constexpr (std::is_pointer_v<Plain> && std::is_function_v<std::remove_pointer_t<Plain>>) {
            // Any function pointer converts to another and back; only its address is read.
            function_ = reinterpret_cast<core::inspect::AnyFunction>(static_cast<Plain>(fn));  // NOLINT
        }
    }

    explicit operator bool() const { return static_cast<bool>(fn_); }
    std::optional<std::filesystem::path> operator()(const std::optional<std::string>& app_name,
                                                    const std::optional<std::string>& app_author,
                                                    const std::optional<std::string>& app_version) const {
        return fn_(app_name, app_author, app_version);
    }
    /// Where the function was given to the framework.
    const std::source_location& where() const { return where_; }
    /// The text the debug log names the function by (`core::inspect::src_info`): a plain
    /// function's own name with the file and line of its definition where the debug
    /// information has them, otherwise the function that handed it over and that place.
    std::string describe() const;

private:
    Fn fn_;
    std::source_location where_;
    core::inspect::AnyFunction function_ = nullptr;
};

/// What `configure_logging` is given; everything is absent or false by default.
struct ConfigureLoggingArgs {
    bool debug = false;
    bool verbose = false;
    bool quiet = false;
    /// `--logging-config`: used as it is, never searched for.
    std::optional<std::filesystem::path> logging_config_file{};
    AppPathFunction get_logging_cfg{};
    AppPathFunction get_log_file{};
    /// `--log-file`: wins over `get_log_file`.
    std::optional<std::filesystem::path> log_file{};
    std::optional<std::string> app_name{};
    std::optional<std::string> app_author{};
    std::optional<std::string> app_version{};
};

/// The level text the mode options choose: "CRITICAL"; "INFO" with `verbose`, "WARNING" with
/// `verbose` and `quiet`; "DEBUG" with `debug` whatever the others. Logs its inputs and result
/// at DEBUG.
std::string logging_level_by_cli_options(bool debug, bool quiet, bool verbose);

/// Configures logging for the run:
/// 1. computes the level and stores it process-wide ("ext://Core.Logging.level");
/// 2. takes `default_app_name` when no application name is given;
/// 3. the log file: `log_file`, else what `get_log_file` returns, else "<app>.log" in the
///    per-user log directory of the application; stored process-wide ("${CLI_LOG_FILENAME}");
/// 4. the configuration file: `logging_config_file`, else what `get_logging_cfg` returns, else
///    the last "<app>-logging.yaml" found in the six configuration places (the current
///    directory wins);
/// 5. reads it (UserError "while reading logging configuration file <path>" with its causes),
///    or, when there is none or it is no regular file, takes the built-in default, whose
///    console shows bare messages unless the level is DEBUG; lays it over "version: 1" and
///    "disable_existing_loggers: false", every value keeping its source;
/// 6.-7. fills the substitution variables into every value whose key is "filename";
/// 8. logs the result at DEBUG (`log_config`); 9. applies it with `dictConfig`, which replaces
///    the root logger's handlers. Any failure before the last step changes nothing.
/// A placeholder that cannot be filled (an unknown variable, a malformed one) and a
/// configuration the facility cannot apply throw platform::logging::ConfigError, which is no
/// user error: "Cannot apply logging configuration file '<file>': <key path> (line L, column
/// C): <reason>", with the key path at fault (`key_path()`) and the original error nested.
/// The first level and log file name stored in the process stay for every later call.
void configure_logging(const ConfigureLoggingArgs& args = {});

/// The built-in default configuration for the level `level`, every value with the source "by
/// default", the console's formatter "raw" with the source "computed from <level> logging
/// level" unless `level` is "DEBUG". Without the top-level defaults.
config::ConfigDict default_logging_config(const std::string& level);

/// Logs through `log` "Final logging configuration:\n%s" with `config` as YAML (confidential
/// values masked, every value's source as a comment), coloured for a terminal and with two
/// blanks in front of every line. Meant as a lazy message, so the text is made only when the
/// record is wanted.
void log_config(const LogFn& log, const config::ConfigDict& config);

}  // namespace core::logging

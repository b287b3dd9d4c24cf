/*
 * Builds the mode flags debug, verbose, quiet and debug-logging-config. flag creates a boolean
 * option that is not passed to the command; its callback feeds the value's truthiness to a setter
 * that writes debug_ctx. The three *_option helpers attach their flag only when no parameter of
 * that name is present. The debug-logging-config helper appends one on every call.
 */
#include "Core/CmdLine/mode_options.hpp"

#include <functional>
#include <stdexcept>

#include "Core/CmdLine/debug_ctx.hpp"
#include "Platform/Logging/handler_error_report.hpp"

namespace core::cmdline {
namespace {

using Setter = std::function<void(bool)>;

std::shared_ptr<Option> flag(const std::vector<std::string>& decls, std::string help, std::string advanced_help,
                             bool advanced, Setter setter) {
    platform::cli::OptionSettings s;
    s.is_flag = true;
    s.help = std::move(help);
    // The value reaches the program only through the setter, which is why the group callback never
    // sees these names in params.
    s.expose_value = false;
    s.callback = [setter = std::move(setter)](platform::cli::Context&, const platform::cli::Parameter&,
                                              const platform::Value& value) {
        // The setter receives the final value, so "--debug --no-debug" stores false.
        setter(value.truthy());
        return platform::Value(true);
    };
    // Mode flags exclude no other options.
    return std::make_shared<Option>(decls, std::move(s), OptionExtras{advanced, std::move(advanced_help), {}});
}

CommandDef add_once(CommandDef f, const std::string& key, const std::string& name) {
    // Compares parameter names, so an option named "debug" that is already attached, from any
    // source, blocks a second one.
    if (!f.has_param(name)) f.params.push_back(make_mode_option(key));
    return f;
}

}  // namespace

std::shared_ptr<Option> make_mode_option(const std::string& key) {
    if (key == "debug") {
        // Debug mode shows the full report of a log handler's failures too, not one line.
        return flag({"--debug/--no-debug", "-d"}, "Show debug info.",
                    "Show full error stack on exception and set logging level to DEBUG.", false, [](bool on) {
                        debug_ctx().set_debug(on);
                        // Ties the logging facility's full failure reports to debug mode, so the
                        // two always flip together.
                        platform::logging::set_full_error_reports(on);
                    });
    }
    if (key == "verbose")
        return flag({"--verbose/--no-verbose", "-v"}, "Enable additional output.",
                    "Enable additional output and set logging level to INFO.", false,
                    [](bool on) { debug_ctx().set_verbose(on); });
    if (key == "quiet")
        return flag({"--quiet/--no-quiet", "-q"}, "Suppress output.",
                    "Suppress output and if --verbose is used set logging level to WARNING.", false,
                    [](bool on) { debug_ctx().set_quiet(on); });
    if (key == "debug-logging-config")
        return flag({"--debug-logging-config"}, "Show details of logging configuration.", "", true,
                    [](bool on) { debug_ctx().set_debug_logging_config(on); });
    // Any key outside the four handled above throws.
    throw std::invalid_argument("no mode option " + key);
}

CommandDef debug_option(CommandDef f) { return add_once(std::move(f), "debug", "debug"); }
CommandDef verbose_option(CommandDef f) { return add_once(std::move(f), "verbose", "verbose"); }
CommandDef quiet_option(CommandDef f) { return add_once(std::move(f), "quiet", "quiet"); }
CommandDef debug_logging_config_option(CommandDef f) {
    f.params.push_back(make_mode_option("debug-logging-config"));
    return f;
}

}  // namespace core::cmdline

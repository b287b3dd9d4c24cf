/*
 * Lets dictionary logging configurations build this component's filters, formatters and handlers
 * by name. It adds one factory per class to the platform's configuration registry, and each
 * factory reads its keyword arguments, fills in defaults, calls finish() and only then constructs
 * the object. The same registration exposes the stored logging level as an ext reference and hooks
 * the facility's error describer, stack provider and report masker to the inspect and confidential
 * helpers. install_logging_extensions runs the registration at most once per process.
 */
#include "Core/Logging/logging_factories.hpp"

#include <limits>
#include <mutex>
#include <stdexcept>

#include "Core/App/confidential.hpp"
#include "Core/Inspect/exception_report.hpp"
#include "Core/Logging/log_filters.hpp"
#include "Core/Logging/log_formatters.hpp"
#include "Core/Logging/logging_globals.hpp"
#include "Core/Logging/rotating_bz2_file_handler.hpp"
#include "Core/Logging/timed_rotating_file_handler.hpp"
#include "Platform/Logging/dict_config.hpp"

namespace core::logging {
namespace pl = platform::logging;
namespace {

// Shared by part_count, max_size and backupCount; it passes the lowest int to take_int_from where
// the interval argument passes 1.
std::optional<int> take_small_int(pl::Kwargs& kw, std::string_view name) {
    return kw.take_int_from(name, std::numeric_limits<int>::min());
}

// "format" wins over "fmt"; when both are given, "fmt" is never taken and is left in kw for
// finish() to see.
std::optional<std::string> take_format(pl::Kwargs& kw) {
    auto format = kw.take_text("format");
    return format ? format : kw.take_text("fmt");
}

// The stack trace goes after the error chain under a header, and only then are trailing newlines
// trimmed, so a trace "a\nb\n" leaves the text ending in "b".
std::string describe_with_trace(const std::exception_ptr& error) {
    std::string text = core::inspect::error_chain_text(error);
    const std::string trace = core::inspect::throw_trace(error);
    if (!trace.empty()) {
        text += "\nStack trace (most recent call first):\n" + trace;
        while (!text.empty() && text.back() == '\n') text.pop_back();
    }
    return text;
}

// Every factory takes all the arguments it knows before finish(); the tests show that an unknown
// key or a badly typed value stops dictConfig with a ConfigError.
void register_all() {
    auto& r = pl::config_registry();
    r.add_filter_factory("Core.Logging.AddColorLevelNameFilter", [](pl::Kwargs& kw) -> std::shared_ptr<pl::Filter> {
        auto field = kw.require_text("record_field");
        auto format = kw.take_text("format").value_or("{}");
        auto name = kw.take_text("name").value_or("");
        kw.finish();
        return std::make_shared<AddColorLevelNameFilter>(field, format, name);
    });
    r.add_filter_factory("Core.Logging.AddLoggerNameShortcutFilter", [](pl::Kwargs& kw) -> std::shared_ptr<pl::Filter> {
        auto field = kw.require_text("record_field");
        auto prefix = kw.take_text("prefix").value_or("...");
        auto name = kw.take_text("name").value_or("");
        // Left as optionals with no default, so the filter receives "not given" rather than a
        // number.
        auto parts = take_small_int(kw, "part_count");
        auto size = take_small_int(kw, "max_size");
        kw.finish();
        return std::make_shared<AddLoggerNameShortcutFilter>(field, prefix, name, parts, size);
    });
    r.add_filter_factory("Core.Logging.AddLoggingScopeIndentFilter", [](pl::Kwargs& kw) -> std::shared_ptr<pl::Filter> {
        auto indent = kw.require_text("indent");
        auto field = kw.require_text("record_field");
        auto name = kw.take_text("name").value_or("");
        kw.finish();
        return std::make_shared<AddLoggingScopeIndentFilter>(indent, field, name);
    });
    r.add_filter_factory("Core.Logging.StripAnsiFilter", [](pl::Kwargs& kw) -> std::shared_ptr<pl::Filter> {
        auto name = kw.take_text("name").value_or("");
        kw.finish();
        return std::make_shared<StripAnsiFilter>(name);
    });
    r.add_formatter_factory("Core.Logging.PreciseTimeFormatter", [](pl::Kwargs& kw) -> std::shared_ptr<pl::Formatter> {
        auto format = take_format(kw);
        auto datefmt = kw.take_text("datefmt");
        auto style = kw.take_text("style").value_or("%");
        // Taken and discarded, so configurations carrying validate are accepted without effect.
        kw.take_bool("validate");
        kw.finish();
        return std::make_shared<PreciseTimeFormatter>(format, datefmt, style);
    });
    r.add_formatter_factory("Core.Logging.PrefixedFormatter", [](pl::Kwargs& kw) -> std::shared_ptr<pl::Formatter> {
        auto format = take_format(kw);
        auto prefix = kw.take_text("prefix");
        auto indent = kw.take_text("indent");
        auto color = kw.take_bool("color").value_or(true);
        auto datefmt = kw.take_text("datefmt");
        auto style = kw.take_text("style").value_or("%");
        kw.take_bool("validate");
        kw.finish();
        return std::make_shared<PrefixedFormatter>(format, prefix, indent, color, datefmt, style);
    });
    r.add_handler_factory("Core.Logging.RotatingBz2FileHandler", [](pl::Kwargs& kw) -> std::shared_ptr<pl::Handler> {
        auto filename = kw.require_path("filename");
        auto mode = kw.take_text("mode").value_or("a");
        // With the default 0, the handler's needs_rollover returns false at once, so the file
        // never rotates.
        auto max_bytes = kw.take_int("maxBytes").value_or(0);
        auto backups = take_small_int(kw, "backupCount").value_or(0);
        auto encoding = kw.take_text("encoding");
        auto delay = kw.take_bool("delay").value_or(false);
        kw.finish();
        return std::make_shared<RotatingBz2FileHandler>(filename, mode, max_bytes, backups, encoding, delay);
    });
    r.add_handler_factory("Core.Logging.TimedRotatingFileHandler", [](pl::Kwargs& kw) -> std::shared_ptr<pl::Handler> {
        auto filename = kw.require_path("filename");
        // Passed through as raw Values; an absent argument becomes an empty Value, not a missing
        // one.
        auto compression = kw.take("compression").value_or(platform::Value());
        auto line_processor = kw.take("line_processor").value_or(platform::Value());
        std::optional<pl::TimeOfDay> at;
        if (auto t = kw.take_text("atTime")) {
            try {
                at = parse_time(*t);
            } catch (const std::invalid_argument& e) {
                throw pl::ConfigError(kw.what() + ": argument 'atTime': " + e.what(), {platform::Value("atTime")});
            }
        }
        auto when = kw.take_text("when").value_or("h");
        auto interval = kw.take_int_from("interval", 1).value_or(1);
        auto backups = take_small_int(kw, "backupCount").value_or(0);
        auto encoding = kw.take_text("encoding");
        auto delay = kw.take_bool("delay").value_or(false);
        auto utc = kw.take_bool("utc").value_or(false);
        // Accepted and ignored, like validate above.
        kw.take_text("errors");
        kw.finish();
        return std::make_shared<TimedRotatingFileHandler>(filename, compression, line_processor, at, when, interval,
                                                          backups, encoding, delay, utc);
    });
    r.add_ext("Core.Logging.level", [] {
        const auto level = logging_level();
        // With no level stored yet, the reference resolves to an empty Value.
        return level ? platform::Value(*level) : platform::Value();
    });
    pl::set_exception_describer(&describe_with_trace);
    pl::set_stack_provider([] { return core::inspect::current_trace(); });
    pl::set_report_argument_masker([](const platform::Value& args) { return core::app::hide_confidential(args); });
}

}  // namespace

void install_logging_extensions() {
    static std::once_flag once;
    // Later calls return at once; concurrent first callers wait until the registration has
    // finished.
    std::call_once(once, &register_all);
}

}  // namespace core::logging

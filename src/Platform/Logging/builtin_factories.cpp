/*
 * Registers the facility's own handler, formatter and filter factories and the two standard stream
 * references in a registry. Each factory takes the named arguments it knows from a Kwargs,
 * converting them and filling defaults, and calls kw.finish() only after it has taken all of them.
 * "errors" and "validate" are taken, but their values are not used. Two local helpers read a time
 * of day and a backup count.
 */
#include "Platform/Logging/builtin_factories.hpp"

#include <cstdio>
#include <iostream>
#include <limits>

#include "Platform/Logging/config_registry.hpp"
#include "Platform/Logging/file_handler.hpp"
#include "Platform/Logging/interval_rotating_file_handler.hpp"

namespace platform::logging {
namespace {

/// Discards every record; for configurations that want a logger silent.
class NullHandler : public Handler {
protected:
    // Doing nothing here drops each record that reaches this handler.
    void emit(LogRecord&) override {}
};

// An absent argument gives nothing. A text gives a time only with two or three fields in range:
// "11:23" and "11:23:05" are taken, while "25:00" and "11" are not. Any other value throws
// ConfigError.
std::optional<TimeOfDay> take_time_of_day(Kwargs& kw, std::string_view name) {
    const auto v = kw.take(name);
    if (!v) return std::nullopt;
    if (v->is_text()) {
        TimeOfDay t;
        char extra = 0;
        // %c catches anything after the seconds, so "11:23:05x" gives n == 4 and is refused.
        const int n = std::sscanf(v->as_text().c_str(), "%d:%d:%d%c", &t.hour, &t.minute, &t.second, &extra);
        if ((n == 2 || n == 3) && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
            t.second < 60) {
            return t;
        }
    }
    throw ConfigError(kw.what() + ": argument " + quote_text(name) + " must be a time of day such as '11:23', not " +
                      v->repr());
}

// Counts take any int (a negative one keeps nothing, as 0 does).
std::optional<int> take_count(Kwargs& kw, std::string_view name) {
    return kw.take_int_from(name, std::numeric_limits<int>::min());
}

}  // namespace

void register_builtin_factories(ConfigRegistry& r) {
    r.add_handler_factory("logging.StreamHandler", [](Kwargs& kw) -> std::shared_ptr<Handler> {
        const auto stream = kw.take("stream");
        kw.finish();
        // Without a stream, the handler's own default stream is used.
        if (!stream) return std::make_shared<StreamHandler>();
        if (const auto* s = stream->object_as<StreamObject>()) return std::make_shared<StreamHandler>(s->stream());
        throw ConfigError("logging.StreamHandler: 'stream' must be a stream such as 'ext://sys.stdout', not " +
                          stream->repr());
    });
    r.add_handler_factory("logging.FileHandler", [](Kwargs& kw) -> std::shared_ptr<Handler> {
        const auto filename = kw.require_path("filename");
        // The mode defaults to appending, as in basicConfig.
        const auto mode = kw.take_text("mode").value_or("a");
        const auto encoding = kw.take_text("encoding");
        const auto delay = kw.take_bool("delay").value_or(false);
        // "errors" is taken so that it counts as consumed; its value is not passed on.
        kw.take_text("errors");
        kw.finish();
        return std::make_shared<FileHandler>(filename, mode, encoding, delay);
    });
    r.add_handler_factory("logging.handlers.RotatingFileHandler", [](Kwargs& kw) -> std::shared_ptr<Handler> {
        const auto filename = kw.require_path("filename");
        const auto mode = kw.take_text("mode").value_or("a");
        // When maxBytes is not given, it is 0.
        const auto max_bytes = kw.take_int("maxBytes").value_or(0);
        const auto backups = take_count(kw, "backupCount").value_or(0);
        const auto encoding = kw.take_text("encoding");
        const auto delay = kw.take_bool("delay").value_or(false);
        kw.take_text("errors");
        kw.finish();
        return std::make_shared<RotatingFileHandler>(filename, mode, max_bytes, backups, encoding, delay);
    });
    r.add_handler_factory("logging.handlers.TimedRotatingFileHandler", [](Kwargs& kw) -> std::shared_ptr<Handler> {
        const auto filename = kw.require_path("filename");
        const auto when = kw.take_text("when").value_or("h");
        // The lower bound of 1 refuses an interval of 0 or less; the default is 1.
        const auto interval = kw.take_int_from("interval", 1).value_or(1);
        const auto backups = take_count(kw, "backupCount").value_or(0);
        const auto encoding = kw.take_text("encoding");
        const auto delay = kw.take_bool("delay").value_or(false);
        const auto utc = kw.take_bool("utc").value_or(false);
        // An absent atTime gives nothing, and the handler receives it as such.
        const auto at = take_time_of_day(kw, "atTime");
        kw.take_text("errors");
        kw.finish();
        // The registered name "logging.handlers.TimedRotatingFileHandler" is built as an
        // IntervalRotatingFileHandler.
        return std::make_shared<IntervalRotatingFileHandler>(filename, when, interval, backups, encoding, delay, utc,
                                                             at);
    });
    r.add_handler_factory("logging.NullHandler", [](Kwargs& kw) -> std::shared_ptr<Handler> {
        kw.finish();
        return std::make_shared<NullHandler>();
    });
    r.add_formatter_factory("logging.Formatter", [](Kwargs& kw) -> std::shared_ptr<Formatter> {
        // "fmt" is consulted only when "format" is absent; when both are given, "fmt" stays
        // untaken when finish() is called.
        auto format = kw.take_text("format");
        if (!format) format = kw.take_text("fmt");
        const auto datefmt = kw.take_text("datefmt");
        const auto style = kw.take_text("style").value_or("%");
        // "validate" is taken so that it counts as consumed; its value is not used.
        kw.take_bool("validate");
        kw.finish();
        return std::make_shared<Formatter>(format, datefmt, style);
    });
    r.add_filter_factory("logging.Filter", [](Kwargs& kw) -> std::shared_ptr<Filter> {
        // An absent name gives the empty name.
        const auto name = kw.take_text("name").value_or("");
        kw.finish();
        return std::make_shared<Filter>(name);
    });
    // Each resolution wraps std::cout in a new StreamObject; the stream is referred to, not owned.
    r.add_ext("sys.stdout", [] { return Value(std::make_shared<StreamObject>(std::cout, "stdout")); });
    r.add_ext("sys.stderr", [] { return Value(std::make_shared<StreamObject>(std::cerr, "stderr")); });
}

}  // namespace platform::logging

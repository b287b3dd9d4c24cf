/*
 * Renders records as text. The constructor compiles a percent format and refuses other styles and
 * positional conversions. format sets the message, and the time text only when the format names
 * asctime, then renders named fields and appends error text and stack. strftime_text grows its
 * buffer until the result fits.
 */
#include "Platform/Logging/formatter.hpp"

#include <cmath>
#include <ctime>
#include <stdexcept>

#include "Platform/Os/local_time.hpp"

namespace platform::logging {

std::string strftime_text(std::string_view format, const std::tm& tm) {
    if (format.empty()) return {};
    // strftime cannot tell an empty result from a short buffer: a trailing blank makes the result non-empty.
    const std::string fmt = std::string(format) + ' ';
    // The buffer starts at four times the format's size plus 64 and doubles; past 65536 bytes it
    // throws FormatError, so the loop cannot run forever.
    std::string buf(fmt.size() * 4 + 64, '\0');
    for (;;) {
        const std::size_t n = std::strftime(buf.data(), buf.size(), fmt.c_str(), &tm);
        if (n > 0) {
            // n - 1 drops the added blank: for "%Y", "2024 " gives n = 5, and 4 characters remain.
            buf.resize(n - 1);
            return buf;
        }
        if (buf.size() > 65536) throw FormatError("date format too long");
        buf.resize(buf.size() * 2);
    }
}

Formatter::Formatter(std::optional<std::string> format, std::optional<std::string> datefmt, std::string_view style)
    : format_(std::move(format).value_or("%(message)s")),
      datefmt_(std::move(datefmt)),
      uses_time_(format_.uses_field("asctime")) {
    if (style != "%") throw std::invalid_argument("Style must be '%', not " + quote_text(style));
    if (format_.positional_count() > 0) {
        throw FormatError("Invalid format " + quote_text(format_.text()) + " for '%' style");
    }
}

std::string Formatter::formatTime(const LogRecord& record, const std::optional<std::string>& datefmt) const {
    // floor rounds down also before the epoch: -0.5 gives second -1, not 0.
    const auto seconds = static_cast<std::time_t>(std::floor(record.created));
    const std::tm tm = os::broken_down_time(seconds, utc_);
    if (datefmt) return strftime_text(*datefmt, tm);
    char ms[8];
    // %03d pads the milliseconds to three digits: 42 becomes ",042".
    std::snprintf(ms, sizeof ms, ",%03d", static_cast<int>(record.msecs));
    return strftime_text("%Y-%m-%d %H:%M:%S", tm) + ms;
}

std::string Formatter::formatException(const std::exception_ptr& error) const { return describe_exception(error); }

std::string Formatter::formatMessage(const LogRecord& record) const {
    // Hot path: look the field up without building a lookup table.
    std::optional<Value> slot;
    return format_.render_fields([&record, &slot](std::string_view key) -> const Value* {
        slot = record.field(key);
        return slot ? &*slot : nullptr;
    });
}

std::string Formatter::format(LogRecord& record) const {
    record.message = record.getMessage();
    if (uses_time_) record.asctime = formatTime(record, datefmt_);
    std::string s = formatMessage(record);
    // exc_text is filled only once, so a record formatted by several handlers keeps the first text
    // and does not render the error again.
    if (record.exc_info && record.exc_text.empty()) record.exc_text = formatException(record.exc_info);
    if (!record.exc_text.empty()) {
        if (!s.empty() && s.back() != '\n') s += '\n';
        s += record.exc_text;
    }
    if (!record.stack_info.empty()) {
        if (!s.empty() && s.back() != '\n') s += '\n';
        s += formatStack(record.stack_info);
    }
    return s;
}

}  // namespace platform::logging

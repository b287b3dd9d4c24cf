/*
 * Produces sub-second timestamps and multi-line records with a prefix and indent. precise_time
 * splits a creation time into whole seconds and rounded microseconds. It then expands "%f" and
 * "%Nf" into those digits and leaves the rest to strftime on local time. PreciseTimeFormatter
 * sends asctime through it. PrefixedFormatter formats the message part first, so that part shows
 * the error and stack; it then clears them before the prefix and indent are formatted.
 */
#include "Core/Logging/log_formatters.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "Core/TextTools/strip.hpp"
#include "Platform/Logging/percent_format.hpp"
#include "Platform/Os/local_time.hpp"
#include "Platform/Text/utf8.hpp"

namespace core::logging {
namespace pl = platform::logging;
namespace {

// Replaces "%f" and "%Nf" by microsecond digits; "%%" stays for strftime.
std::string expand_fraction(const std::string& datefmt, const std::string& micro6) {
    std::string out;
    for (std::size_t i = 0; i < datefmt.size(); ++i) {
        if (datefmt[i] != '%' || i + 1 >= datefmt.size()) {
            out += datefmt[i];
            continue;
        }
        // "%%" is kept as it is, so strftime turns it into one '%' and a following 'f' is not read
        // as a directive; "%%f" therefore stays literal.
        if (datefmt[i + 1] == '%') {
            out += "%%";
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < datefmt.size() && datefmt[j] >= '0' && datefmt[j] <= '9') ++j;
        if (j < datefmt.size() && datefmt[j] == 'f') {
            std::size_t n = 6;
            if (j > i + 1) {
                const auto digits = datefmt.substr(i + 1, j - i - 1);
                // More than two digits fall back to six. Otherwise N is capped at six, so "%9f"
                // gives all six digits and "%0f" gives none.
                n = digits.size() > 2 ? 6 : std::min<std::size_t>(std::stoul(digits), 6);
            }
            out += micro6.substr(0, n);
            i = j;
            continue;
        }
        // Any other directive is copied one byte at a time and left for strftime.
        out += datefmt[i];
    }
    return out;
}

}  // namespace

std::string precise_time(double created, const std::optional<std::string>& datefmt) {
    auto seconds = static_cast<std::int64_t>(std::floor(created));
    // Rounding can reach a full million; for example, .9999996 s rounds to 1000000 µs. That
    // carries into the seconds, so the digits stay at six.
    auto micro = static_cast<std::int64_t>(std::llround((created - static_cast<double>(seconds)) * 1e6));
    if (micro >= 1'000'000) {
        ++seconds;
        micro -= 1'000'000;
    }
    const std::tm tm = platform::os::broken_down_time(static_cast<std::time_t>(seconds), false);
    char micro6[8];
    std::snprintf(micro6, sizeof micro6, "%06d", static_cast<int>(micro));
    if (datefmt) return pl::strftime_text(expand_fraction(*datefmt, micro6), tm);
    // The default form keeps the first three digits, which truncates to milliseconds.
    return pl::strftime_text("%Y-%m-%d %H:%M:%S", tm) + "." + std::string(micro6, 3);
}

PreciseTimeFormatter::PreciseTimeFormatter(std::optional<std::string> format, std::optional<std::string> datefmt,
                                           std::string_view style)
    : Formatter(std::move(format), std::move(datefmt), style) {}

std::string PreciseTimeFormatter::formatTime(const pl::LogRecord& record,
                                             const std::optional<std::string>& datefmt) const {
    return precise_time(record.created, datefmt);
}

PrefixedFormatter::PrefixedFormatter(const std::optional<std::string>& format, const std::optional<std::string>& prefix,
                                     const std::optional<std::string>& indent, bool color,
                                     const std::optional<std::string>& datefmt, std::string_view style)
    : Formatter(format, datefmt, style),
      message_(format, datefmt, style),
      prefix_(prefix.value_or(""), datefmt, style),
      indent_(indent ? std::make_unique<pl::Formatter>(indent, datefmt, style) : nullptr),
      color_(color) {}

std::string PrefixedFormatter::format(pl::LogRecord& record) const {
    std::string text = message_.format(record);
    // These are cleared after the message part has used them, so neither the prefix and indent
    // formats nor a later handler on the same record shows the trace again.
    record.exc_info = nullptr;
    record.exc_text.clear();
    record.stack_info.clear();
    const std::string prefix = prefix_.format(record);
    const std::string indent = indent_ ? indent_->format(record) : std::string();
    if (!color_) text = core::texttools::strip_ansi(text);
    // Continuation lines get one blank for each visible code point of the prefix; ANSI sequences
    // are not counted.
    const std::string blanks(platform::text::count_code_points(core::texttools::strip_ansi(prefix)), ' ');
    std::string out;
    std::size_t start = 0;
    bool first = true;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        // A CRLF line end loses its '\r'.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!first) out += '\n';
        out += first ? prefix : blanks;
        out += indent;
        out += line;
        first = false;
        // A trailing newline adds no empty prefixed line.
        if (end == std::string::npos || end + 1 == text.size()) break;
        start = end + 1;
    }
    return out;
}

}  // namespace core::logging

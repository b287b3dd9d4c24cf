/*
 * Implements the four record filters. Each one computes a display value from the record (the level
 * name, the logger name or the thread's scope depth), or rewrites the message, and stores it with
 * set_field or in msg. Each returns true, so no record is dropped. The colour filter checks its
 * format once, when it is made: first it bounds the widths, then it formats a sample. That way
 * filter() can format every record without checks of its own.
 */
#include "Core/Logging/log_filters.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "Core/Logging/logging_scope.hpp"
#include "Core/TextTools/strip.hpp"
#include "Platform/Logging/levels.hpp"
#include "Platform/Logging/percent_format.hpp"
#include "Platform/Text/sgr.hpp"
#include "Platform/Text/utf8.hpp"

namespace core::logging {
namespace pl = platform::logging;
namespace {

// The SGR sequences of the console styles, by exact level.
std::string level_color(int level) {
    using platform::text::sgr;
    // Only exact level numbers match. A level between the standard ones, such as 25, gets the
    // empty string, and the caller then skips colouring.
    switch (level) {
        case pl::ERROR: return sgr("31;1");
        case pl::WARNING: return sgr("33;1");
        case pl::DEBUG: return sgr("36");
        case pl::CRITICAL: return sgr("37") + sgr("41");
        default: return {};
    }
}

bool is_word_byte(unsigned char c) {
    // Bytes of multi-byte UTF-8 characters count as word characters, as letters of other scripts do.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

// Non-word bytes are copied as they are, and each maximal run of word bytes is wrapped in color
// and SGR_RESET. For example, "[ERROR]" in red becomes "[", red, "ERROR", reset, "]", so the frame
// of the format stays plain.
std::string color_words(std::string_view text, std::string_view color) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!is_word_byte(static_cast<unsigned char>(text[i]))) {
            out += text[i++];
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && is_word_byte(static_cast<unsigned char>(text[i]))) ++i;
        out += color;
        out += text.substr(start, i - start);
        out += platform::text::SGR_RESET;
    }
    return out;
}

// Refuses a width or precision above MAX_FORMAT_WIDTH in the specifications of a replacement
// format ("{:>2000000000}"): every run of digits after a field's colon is one or the other (a
// fill character is a single one).
void check_format_widths(std::string_view format) {
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '{') continue;
        if (i + 1 < format.size() && format[i + 1] == '{') {
            ++i;
            continue;
        }
        // A field runs to its closing brace, or to the end of the text when none follows. Only
        // what comes after the field's colon is scanned, so an argument index such as {0} is never
        // read as a width.
        const std::size_t end = std::min(format.find('}', i), format.size());
        const std::size_t colon = format.find(':', i);
        for (std::size_t j = colon < end ? colon + 1 : end; j < end;) {
            std::size_t digits = 0;
            std::size_t value = 0;
            while (j < end && format[j] >= '0' && format[j] <= '9') {
                // Accumulation stops once the value passes the bound, so a run of twenty digits
                // cannot overflow size_t and still ends above the bound, where it is refused.
                if (value <= pl::MAX_FORMAT_WIDTH) value = value * 10 + static_cast<std::size_t>(format[j] - '0');
                ++digits;
                ++j;
            }
            if (value > pl::MAX_FORMAT_WIDTH) {
                throw std::invalid_argument("AddColorLevelNameFilter: bad format " + platform::quote_text(format) +
                                            ": width or precision larger than " + std::to_string(pl::MAX_FORMAT_WIDTH));
            }
            // A non-digit byte (fill, alignment or '.') is stepped over. After a digit run, j
            // already points at the next byte.
            if (digits == 0) ++j;
        }
        i = end;
    }
}

}  // namespace

AddColorLevelNameFilter::AddColorLevelNameFilter(std::string record_field, std::string format, std::string name)
    : Filter(std::move(name)), record_field_(std::move(record_field)), format_(std::move(format)) {
    check_format_widths(format_);
    // Formats a sample name so that a malformed format such as "{" fails here, as
    // invalid_argument, and not later in filter().
    try {
        (void)fmt::format(fmt::runtime(format_), "LEVEL");
    } catch (const fmt::format_error& e) {
        throw std::invalid_argument("AddColorLevelNameFilter: bad format " + platform::quote_text(format_) + ": " +
                                    e.what());
    }
}

bool AddColorLevelNameFilter::filter(pl::LogRecord& record) {
    std::string text = fmt::format(fmt::runtime(format_), record.levelname);
    const std::string color = level_color(record.levelno);
    if (!color.empty()) text = color_words(text, color);
    record.set_field(record_field_, std::move(text));
    return true;
}

AddLoggerNameShortcutFilter::AddLoggerNameShortcutFilter(std::string record_field, std::string prefix, std::string name,
                                                         std::optional<int> part_count, std::optional<int> max_size)
    : Filter(std::move(name)),
      record_field_(std::move(record_field)),
      prefix_(std::move(prefix)),
      part_count_(part_count),
      max_size_(max_size) {}

std::string AddLoggerNameShortcutFilter::shorten(const std::string& logger_name) const {
    std::string result = logger_name;
    // The name is split at every dot. A name with no more parts than part_count stays whole and
    // gets no prefix. For example, "kelomanager.entry-point.extract" with 2 gives the prefix
    // followed by "entry-point.extract".
    if (part_count_ && *part_count_ > 0) {
        std::vector<std::string_view> parts;
        std::string_view rest = logger_name;
        for (auto dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
            parts.push_back(rest.substr(0, dot));
            rest.remove_prefix(dot + 1);
        }
        parts.push_back(rest);
        const auto keep = static_cast<std::size_t>(*part_count_);
        if (parts.size() > keep) {
            result = prefix_;
            for (std::size_t i = parts.size() - keep; i < parts.size(); ++i) {
                // A dot goes only between kept parts, not after the prefix, so the prefix must
                // carry its own separator, as "..." does.
                if (i > parts.size() - keep) result += '.';
                result += parts[i];
            }
        }
    }
    // The cut is counted in code points, not bytes, so a multi-byte character is never split; the
    // prefix counts toward the size.
    if (max_size_ && *max_size_ > 0)
        result.resize(platform::text::code_points_prefix(result, static_cast<std::size_t>(*max_size_)));
    return result;
}

bool AddLoggerNameShortcutFilter::filter(pl::LogRecord& record) {
    record.set_field(record_field_, shorten(record.name));
    return true;
}

AddLoggingScopeIndentFilter::AddLoggingScopeIndentFilter(std::string indent, std::string record_field, std::string name)
    : Filter(std::move(name)), indent_(std::move(indent)), record_field_(std::move(record_field)) {}

bool AddLoggingScopeIndentFilter::filter(pl::LogRecord& record) {
    // The depth is read for each record on the thread that logs it. Depth zero gives an empty
    // indent and a "_size" of 0.
    const int depth = logging_scope()();
    std::string text;
    for (int i = 0; i < depth; ++i) text += indent_;
    record.set_field(record_field_, std::move(text));
    record.set_field(record_field_ + "_size", depth);
    return true;
}

StripAnsiFilter::StripAnsiFilter(std::string name) : Filter(std::move(name)) {}

bool StripAnsiFilter::filter(pl::LogRecord& record) {
    // Only the format text is stripped. The arguments are substituted later by getMessage and keep
    // their sequences.
    record.msg = core::texttools::strip_ansi_sequences(record.msg);
    return true;
}

}  // namespace core::logging

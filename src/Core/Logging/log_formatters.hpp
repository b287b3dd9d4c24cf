#pragma once
// The system's formatters: sub-second time directives, and prefixed, indented multi-line records.
#include <memory>
#include <optional>
#include <string>

#include "Platform/Logging/formatter.hpp"

namespace core::logging {

/// A formatter whose "%(asctime)s" is the local time with microseconds: in a date format,
/// "%f" is six digits of microseconds and "%Nf" the first N of them ("%3f" milliseconds, "%0f"
/// nothing); without a date format, "YYYY-MM-DD HH:MM:SS.mmm" (milliseconds truncated).
class PreciseTimeFormatter : public platform::logging::Formatter {
public:
    explicit PreciseTimeFormatter(std::optional<std::string> format = std::nullopt,
                                  std::optional<std::string> datefmt = std::nullopt, std::string_view style = "%");
    std::string formatTime(const platform::logging::LogRecord& record,
                           const std::optional<std::string>& datefmt) const override;
};

/// Renders a creation time (seconds since the epoch) by a date format with "%Nf" directives, in local time.
std::string precise_time(double created, const std::optional<std::string>& datefmt);

/// Puts a rendered prefix (and an optional indent) before the first line of a record and as
/// many blanks as the prefix is wide (and the indent) before every further line. The attached
/// error and stack are shown by the message part and then cleared from the record.
class PrefixedFormatter : public platform::logging::Formatter {
public:
    /// `format`: the record format of the message part (default "%(message)s"); `prefix` (default
    /// none) and `indent`: record formats of the texts put before lines; `color` false removes ANSI
    /// sequences from the message part. `datefmt` and `style` apply to all three formats.
    explicit PrefixedFormatter(const std::optional<std::string>& format = std::nullopt,
                               const std::optional<std::string>& prefix = std::nullopt,
                               const std::optional<std::string>& indent = std::nullopt, bool color = true,
                               const std::optional<std::string>& datefmt = std::nullopt, std::string_view style = "%");
    std::string format(platform::logging::LogRecord& record) const override;

private:
    PreciseTimeFormatter message_;
    PreciseTimeFormatter prefix_;
    std::unique_ptr<platform::logging::Formatter> indent_;
    bool color_;
};

}  // namespace core::logging

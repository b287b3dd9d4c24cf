#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Logging/log_record.hpp"
#include "Platform/Logging/percent_format.hpp"

namespace platform::logging {

/// Turns a record into text by a record format ("%(asctime)s %(levelname)-8s %(message)s"),
/// compiled once at construction.
class Formatter {
public:
    /// `format` defaults to "%(message)s"; `datefmt` is a strftime format for "%(asctime)s"
    /// (absent: "YYYY-MM-DD HH:MM:SS,mmm"); `style` must be "%". Throws FormatError for a
    /// malformed format and std::invalid_argument for another style.
    explicit Formatter(std::optional<std::string> format = std::nullopt,
                       std::optional<std::string> datefmt = std::nullopt, std::string_view style = "%");
    virtual ~Formatter() = default;
    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;

    /// Sets `message` (and `asctime` when the format uses it), renders the format, then appends
    /// the error text (rendered once and kept in `exc_text`) and the stack, each after a line break.
    virtual std::string format(LogRecord& record) const;
    /// The record's creation time by `datefmt` (or the default layout), in local time unless `utc`.
    virtual std::string formatTime(const LogRecord& record, const std::optional<std::string>& datefmt) const;
    /// Text of an attached error.
    virtual std::string formatException(const std::exception_ptr& error) const;
    /// Text of attached stack information.
    virtual std::string formatStack(const std::string& stack_info) const { return stack_info; }
    /// Renders the record format alone (no error or stack).
    std::string formatMessage(const LogRecord& record) const;
    bool usesTime() const { return uses_time_; }

    /// Shows times in UTC instead of local time.
    void set_utc(bool utc) { utc_ = utc; }
    bool utc() const { return utc_; }
    const std::string& format_text() const { return format_.text(); }
    const std::optional<std::string>& datefmt() const { return datefmt_; }

private:
    PercentFormat format_;
    std::optional<std::string> datefmt_;
    bool uses_time_;
    bool utc_ = false;
};

/// strftime over a broken-down time; an empty result is allowed.
std::string strftime_text(std::string_view format, const std::tm& tm);

}  // namespace platform::logging

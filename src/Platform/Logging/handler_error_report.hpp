#pragma once
// Reports of handlers that failed to write a record: what they show, and how often.
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Logging/log_record.hpp"
#include "Platform/Value/value.hpp"

namespace platform::logging {

using ReportClock = std::function<std::chrono::steady_clock::time_point()>;

/// Decides which failures of one handler to report: every failure the first time, the same
/// failure again only once `window` has passed since it was last reported, together with how
/// often it came meanwhile. A failure is "the same" when its description is. Remembers the
/// newest 16 kinds. Thread-safe.
class RepeatLimiter {
public:
    explicit RepeatLimiter(std::chrono::steady_clock::duration window = std::chrono::minutes(1)) : window_(window) {}

    struct Decision {
        bool report;
        std::size_t unreported;  // repeats since the last report that were not shown
    };
    Decision check(const std::string& kind, std::chrono::steady_clock::time_point now);

private:
    struct Seen {
        std::string kind;
        std::chrono::steady_clock::time_point reported;
        std::size_t unreported;
    };
    std::chrono::steady_clock::duration window_;
    std::mutex mutex_;
    std::list<Seen> seen_;  // most recently reported first
};

/// Counts the failures of one handler: which are new, and how many records were lost.
/// Thread-safe.
class FailureTally {
public:
    /// Counts one failure of the kind `kind` (its description), which cost its record when
    /// `lost`. True when the kind is new: one of the first 16 kinds the handler met, so that a
    /// handler that fails with every record reports once, and a later, different failure is
    /// still told.
    bool count(const std::string& kind, bool lost);
    /// The records lost since the last call; counting starts anew.
    std::size_t take_lost();

private:
    std::mutex mutex_;
    std::vector<std::string> kinds_;
    std::size_t lost_ = 0;
};

/// Whether handler failures are reported in full: the error with its causes (and the trace the
/// installed describer adds), the record and the handler, for every kind of failure (repeats
/// limited by RepeatLimiter). Off, which is the default, a handler's first failure of each kind
/// is reported in one line (`handler_error_line`) and its repeats are only counted. A program turns it
/// on in its debug mode; `reset_logging` turns it off.
void set_full_error_reports(bool on);
bool full_error_reports();

/// The full report of `handler_name` failing to write `record` (nullptr: a failure outside any
/// record, such as opening the file when the handler is made): the error with its causes,
/// where the record was logged, its message and its arguments (masked, see
/// `set_report_argument_masker`), and how many reports of the same failure were left out
/// before this one.
std::string handler_error_report(std::string_view handler_name, const LogRecord* record, const std::string& description,
                                 std::size_t unreported);

/// The one line of a handler's failure: "Logging error: ", the messages of the error and
/// its causes, outermost first, joined by ": " ("cannot open log file '/x/app.log': Permission
/// denied"), and the handler's name in parentheses when it has one.
std::string handler_error_line(std::string_view handler_name, const std::exception_ptr& error);

/// The line that ends the story of a handler that lost records: "Logging error: 3 records
/// could not be written to <target> (handler 'file')", or "... by handler 'file'" when
/// `target` (such as "log file '/x/app.log'") is empty.
std::string lost_records_line(std::string_view handler_name, std::string_view target, std::size_t lost);

/// Installs what masks record arguments before a report shows them (the system masks its
/// confidential values, as everywhere it shows or logs values). Without one they show as they are.
void set_report_argument_masker(std::function<Value(const Value&)> masker);

/// The time the repeat limit of handler errors goes by: the steady clock, or a test's clock
/// installed with `set_report_clock` (an empty function restores the steady clock).
std::chrono::steady_clock::time_point report_clock_now();
void set_report_clock(ReportClock clock);

}  // namespace platform::logging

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

/// The report of `handler_name` failing to write `record`: the error with its causes, where the
/// record was logged, its message and its arguments (masked, see `set_report_argument_masker`),
/// and how many reports of the same failure were left out before this one.
std::string handler_error_report(std::string_view handler_name, const LogRecord& record, const std::string& description,
                                 std::size_t unreported);

/// Installs what masks record arguments before a report shows them (the system masks its
/// confidential values, as everywhere it shows or logs values). Without one they show as they are.
void set_report_argument_masker(std::function<Value(const Value&)> masker);

/// The time the repeat limit of handler errors goes by: the steady clock, or a test's clock
/// installed with `set_report_clock` (an empty function restores the steady clock).
std::chrono::steady_clock::time_point report_clock_now();
void set_report_clock(ReportClock clock);

}  // namespace platform::logging

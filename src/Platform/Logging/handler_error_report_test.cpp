/*
 * Checks handler failure reporting in two ways: through a logger whose handler always throws, and
 * through the one-line formatters on their own. Each logging test calls reset_logging before and
 * after, so the flag, the clock and the handler state stay out of other tests. The full-report
 * test installs a clock that returns a local variable and advances it per step. Stderr is captured
 * around each logged record.
 */
#include "Platform/Logging/handler_error_report.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/Logging/logger.hpp"

namespace platform::logging {
namespace {

using std::chrono::seconds;

/// Fails every record with the error its message names.
class FailingHandler : public Handler {
protected:
    // Throwing the record's message makes each logged text its own failure kind.
    void emit(LogRecord& record) override { throw std::runtime_error(record.getMessage()); }
};

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // Searching again one character past each hit also counts overlapping occurrences.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// One logged record: its error text, the seconds the clock moves before it, whether a full report
// must appear, and text that report must contain.
struct Step {
    const char* why;
    const char* error;
    int seconds_later;
    bool reported;
    const char* unreported;  // the count line the report carries, if any
};

// In full (debug mode): every kind of failure, a repeat at most once a minute.
TEST(HandlerErrorReport, EveryFailureIsReportedAndRepeatsOfOneAtMostOnceAMinute) {
    reset_logging();
    set_full_error_reports(true);
    std::chrono::steady_clock::time_point now{};
    // The clock captures `now` by reference, so advancing `now` in the loop moves the limiter's
    // time.
    set_report_clock([&now] { return now; });
    auto h = std::make_shared<FailingHandler>();
    h->set_name("failing");
    Logger& l = get_logger("handler.errors");
    l.addHandler(h);
    // Trace: "disk full" is reported at 0 s and suppressed at 1 s and 2 s. "permission denied" is
    // reported at 3 s. "disk full" at 61 s is 61 s after its report, so it is reported with 2
    // suppressed. "permission denied" at 61 s is only 58 s after its report, so it stays silent.
    const std::vector<Step> steps = {
        {"the first failure", "disk full", 0, true, nullptr},
        {"the same failure again at once", "disk full", 1, false, nullptr},
        {"and again", "disk full", 1, false, nullptr},
        {"a different failure", "permission denied", 1, true, nullptr},
        {"the first one again, a minute after its report", "disk full", 58, true, "came 2 times since its last report"},
        {"the second one again, just under a minute after its report", "permission denied", 0, false, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        now += seconds(s.seconds_later);
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(l.error(s.error));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(err, "--- Logging error ---"), s.reported ? 1U : 0U) << err;
        if (s.reported) {
            // The report must carry the exception type and the message the handler threw.
            EXPECT_NE(err.find(std::string("runtime_error: ") + s.error), std::string::npos) << err;
            EXPECT_NE(err.find("Handler: 'failing'"), std::string::npos) << err;
        }
        if (s.unreported != nullptr) {
            EXPECT_NE(err.find(s.unreported), std::string::npos) << err;
        }
    }
    reset_logging();
}

// By default: each kind of failure once, in one line with neither trace nor record; repeats
// counted, and the count of lost records told when logging shuts down.
TEST(HandlerErrorReport, EachKindOfFailureIsOneLineAndLostRecordsAreCountedAtShutdown) {
    reset_logging();
    auto h = std::make_shared<FailingHandler>();
    h->set_name("failing");
    Logger& l = get_logger("handler.lines");
    l.addHandler(h);
    testing::internal::CaptureStderr();
    // Five failures of two kinds: only the first of each kind prints a line, but all five lost
    // records are counted.
    for (const char* error : {"disk full", "disk full", "permission denied", "disk full", "permission denied"}) {
        EXPECT_NO_THROW(l.error(error));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Logging error: disk full (handler 'failing')\n"
              "Logging error: permission denied (handler 'failing')\n");
    testing::internal::CaptureStderr();
    // The handler has no target, so the "by handler" form is expected.
    shutdown();
    shutdown();  // told once
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Logging error: 5 records could not be written by handler 'failing'\n");
    reset_logging();
}

// A std::system_error nested inside a runtime_error; the line must list the outer message first,
// then the inner one with its error-code text.
TEST(HandlerErrorReport, OneLineJoinsTheCausesAndTheCountNamesTheTarget) {
    std::exception_ptr chain;
    try {
        try {
            throw std::system_error(std::make_error_code(std::errc::permission_denied), "cannot create directory '/x'");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("cannot open log file '/x/a.log'"));
        }
    } catch (...) {
        chain = std::current_exception();
    }
    EXPECT_EQ(handler_error_line("file", chain),
              "Logging error: cannot open log file '/x/a.log': cannot create directory '/x': Permission denied "
              "(handler 'file')");
    // Without a name, the parenthesized handler part is left off.
    EXPECT_EQ(handler_error_line("", chain),
              "Logging error: cannot open log file '/x/a.log': cannot create directory '/x': Permission denied");
    EXPECT_EQ(lost_records_line("file", "log file '/x/a.log'", 1),
              "Logging error: 1 record could not be written to log file '/x/a.log' (handler 'file')");
    EXPECT_EQ(lost_records_line("", "log file '/x/a.log'", 2),
              "Logging error: 2 records could not be written to log file '/x/a.log'");
}

}  // namespace
}  // namespace platform::logging

/*
 * Builds the text of a handler's failure report and keeps the process-wide state that decides how
 * those reports look. RepeatLimiter and FailureTally each hold a short list of failure kinds
 * (descriptions) under their own mutex, capped at REMEMBERED_KINDS. The full-report flag is a
 * relaxed atomic. The argument masker and the clock sit together in one hook object under one
 * mutex. Readers copy the function out under that lock and call it after releasing it, so the call
 * never runs while the lock is held.
 */
#include "Platform/Logging/handler_error_report.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace platform::logging {
namespace {

// The cap on remembered kinds for both classes. Past it, the limiter forgets its least recently
// reported kind, and the tally stops calling any unlisted kind new.
constexpr std::size_t REMEMBERED_KINDS = 16;

struct ReportHooks {
    std::mutex mutex;
    std::function<Value(const Value&)> masker;
    ReportClock clock;
};

std::atomic<bool>& full_reports() {
    static std::atomic<bool> on{false};
    return on;
}

ReportHooks& report_hooks() {
    // Never destroyed: handlers may fail while other objects are destroyed at exit.
    static auto* h = std::make_unique<ReportHooks>().release();
    return *h;
}

}  // namespace

// The search is linear by kind. A hit inside the window counts one suppressed repeat. A hit after
// the window returns the suppressed count, resets it and moves the entry to the front. With a
// one-minute window: a kind reported at 0 s and repeated at 1 s and 2 s gives {false, 0} twice,
// and a repeat at 60 s gives {true, 2}, because 60 s is not below the window.
RepeatLimiter::Decision RepeatLimiter::check(const std::string& kind, std::chrono::steady_clock::time_point now) {
    const std::lock_guard guard(mutex_);
    for (auto it = seen_.begin(); it != seen_.end(); ++it) {
        if (it->kind != kind) continue;
        if (now - it->reported < window_) {
            ++it->unreported;
            return {false, 0};
        }
        const std::size_t unreported = it->unreported;
        it->reported = now;
        it->unreported = 0;
        seen_.splice(seen_.begin(), seen_, it);
        return {true, unreported};
    }
    // An unseen kind is always reported. The 17th entry pushes out the back one, so that kind's
    // next failure counts as new, with a count of 0.
    seen_.push_front(Seen{kind, now, 0});
    if (seen_.size() > REMEMBERED_KINDS) seen_.pop_back();
    return {true, 0};
}

// The lost count grows on every call with `lost` set, even for known kinds or a full list. Once 16
// kinds are listed, every call returns false.
bool FailureTally::count(const std::string& kind, bool lost) {
    const std::lock_guard guard(mutex_);
    if (lost) ++lost_;
    if (kinds_.size() >= REMEMBERED_KINDS || std::find(kinds_.begin(), kinds_.end(), kind) != kinds_.end())
        return false;
    kinds_.push_back(kind);
    return true;
}

std::size_t FailureTally::take_lost() {
    const std::lock_guard guard(mutex_);
    // Reading and zeroing happen under one lock, so no count slips in between them.
    return std::exchange(lost_, 0);
}

void set_full_error_reports(bool on) { full_reports().store(on, std::memory_order_relaxed); }

bool full_error_reports() { return full_reports().load(std::memory_order_relaxed); }

std::string handler_error_report(std::string_view handler_name, const LogRecord* record, const std::string& description,
                                 std::size_t unreported) {
    std::string text = "--- Logging error ---\n" + description + "\n";
    if (record != nullptr) {
        std::function<Value(const Value&)> masker;
        {
            auto& h = report_hooks();
            const std::lock_guard guard(h.mutex);
            masker = h.masker;
        }
        std::string shown_args;
        // Any exception from building, masking or printing the arguments swaps them for a fixed
        // note, so a failing masker cannot stop the report.
        try {
            const Value args(Tuple{record->args});
            shown_args = (masker ? masker(args) : args).repr();
        } catch (...) {
            // Never show what could not be masked.
            shown_args = "(not shown: they could not be masked)";
        }
        text += "Call stack: " + record->pathname + ", line " + std::to_string(record->lineno) + ", in " +
                record->funcName + "\n";
        text += "Message: " + quote_text(record->msg) + "\nArguments: " + shown_args + "\n";
    }
    text += "Handler: " + (handler_name.empty() ? std::string("(unnamed)") : quote_text(handler_name)) + "\n";
    // 1 gives "came 1 time", 2 gives "came 2 times".
    if (unreported > 0) {
        text += "The same error came " + std::to_string(unreported) + (unreported == 1 ? " time" : " times") +
                " since its last report without being reported.\n";
    }
    return text;
}

std::string handler_error_line(std::string_view handler_name, const std::exception_ptr& error) {
    std::string text = "Logging error: ";
    bool first = true;
    for (const std::exception_ptr& current : exception_chain(error)) {
        std::string message = exception_message(current);
        // The standard library's file errors open with their kind, which the line says already.
        constexpr std::string_view FILESYSTEM_ERROR = "filesystem error: ";
        if (message.starts_with(FILESYSTEM_ERROR)) message.erase(0, FILESYSTEM_ERROR.size());
        // Messages are joined in the order exception_chain yields them, with ": " between each
        // pair.
        text += (first ? "" : ": ") + message;
        first = false;
    }
    if (!handler_name.empty()) text += " (handler " + quote_text(handler_name) + ")";
    return text;
}

// There are four shapes. With a target and a name: "to T (handler 'n')". With only a target: "to
// T". With only a name: "by handler 'n'". With neither, the sentence ends at "written".
std::string lost_records_line(std::string_view handler_name, std::string_view target, std::size_t lost) {
    std::string text =
        "Logging error: " + std::to_string(lost) + (lost == 1 ? " record" : " records") + " could not be written";
    const std::string handler = handler_name.empty() ? std::string() : "handler " + quote_text(handler_name);
    if (!target.empty()) {
        text += " to " + std::string(target);
        if (!handler.empty()) text += " (" + handler + ")";
    } else if (!handler.empty()) {
        text += " by " + handler;
    }
    return text;
}

void set_report_argument_masker(std::function<Value(const Value&)> masker) {
    auto& h = report_hooks();
    const std::lock_guard guard(h.mutex);
    h.masker = std::move(masker);
}

std::chrono::steady_clock::time_point report_clock_now() {
    ReportClock clock;
    {
        auto& h = report_hooks();
        const std::lock_guard guard(h.mutex);
        clock = h.clock;
    }
    // An empty function, the default or one set later, falls back to the steady clock.
    return clock ? clock() : std::chrono::steady_clock::now();
}

void set_report_clock(ReportClock clock) {
    auto& h = report_hooks();
    const std::lock_guard guard(h.mutex);
    h.clock = std::move(clock);
}

}  // namespace platform::logging

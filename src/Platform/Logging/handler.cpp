/*
 * Runs records through handlers and reports their failures. handle filters, emits under the
 * handler lock and then calls after_emit unlocked, turning any exception into a report on standard
 * error. Stream handlers write through a LogStream, going above a live console display when the
 * stream is the console. A registry of weak pointers lets shutdown, registered with atexit once,
 * flush and close live handlers and report their lost records.
 */
#include "Platform/Logging/handler.hpp"

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "Platform/Term/live_console.hpp"

namespace platform::logging {
namespace {

struct HandlerRegistry {
    std::mutex mutex;
    std::vector<std::weak_ptr<Handler>> handlers;
};

HandlerRegistry& registry() {
    // Never destroyed: handlers may be registered or closed from other objects' destructors.
    static auto* r = std::make_unique<HandlerRegistry>().release();
    return *r;
}

struct LastResort {
    std::mutex mutex;
    // Starts as a standard error handler at WARNING; set_last_resort may replace it, or set
    // nullptr.
    std::shared_ptr<Handler> handler = std::make_shared<StreamHandler>(std::cerr);
    LastResort() { handler->setLevel(WARNING); }
};

LastResort& last_resort_slot() {
    static auto* slot = std::make_unique<LastResort>().release();
    return *slot;
}

const Formatter& default_formatter() {
    static const Formatter f;
    return f;
}

}  // namespace

void Handler::setFormatter(std::shared_ptr<Formatter> formatter) {
    const std::lock_guard guard(lock_);
    formatter_ = std::move(formatter);
}

std::shared_ptr<Formatter> Handler::formatter() const {
    const std::lock_guard guard(lock_);
    return formatter_;
}

bool Handler::handle(LogRecord& record) {
    if (!filter(record)) return false;
    {
        const std::lock_guard guard(lock_);
        try {
            emit(record);
        } catch (...) {
            // lost is true here: the exception came while writing, so the record counts as not
            // written.
            handle_error(&record, std::current_exception(), true);
        }
    }
    try {
        after_emit(record);
    } catch (...) {
        // The record was written; what failed was work after it.
        handle_error(&record, std::current_exception(), false);
    }
    return true;
}

std::string Handler::format(LogRecord& record) const {
    const std::lock_guard guard(lock_);
    // The recursive lock keeps formatter_ from being swapped mid-format; emit reaches here already
    // holding it.
    return formatter_ ? formatter_->format(record) : default_formatter().format(record);
}

void Handler::handle_error(const LogRecord* record, const std::exception_ptr& error, bool lost) {
    try {
        // A failure's kind is the error alone: its trace differs with every place that logged.
        const std::string kind = describe_exception_chain(error);
        const bool new_kind = failures_.count(kind, lost);
        std::string report;
        if (full_error_reports()) {
            const auto decision = error_repeats_.check(kind, report_clock_now());
            // The repeat limiter may suppress this report; decision.unreported is passed into the
            // report that is made.
            if (!decision.report) return;
            report = handler_error_report(name_, record, describe_exception(error), decision.unreported);
        } else {
            // One line a kind: a handler that cannot write fails again with every record.
            if (!new_kind) return;
            report = handler_error_line(name_, error) + "\n";
        }
        // write_above keeps the report off a live progress line on the console.
        platform::term::process_console().write_above([&report] { std::cerr << report << std::flush; });
    } catch (...) {
        // Nothing more can be done: reporting must not fail the caller either.
    }
}

void Handler::report_lost_records() {
    try {
        const std::size_t lost = failures_.take_lost();
        if (lost == 0) return;
        const std::string line = lost_records_line(name_, target_description(), lost) + "\n";
        platform::term::process_console().write_above([&line] { std::cerr << line << std::flush; });
    } catch (...) {
        // As for every report: never fail the caller.
    }
}

void OstreamLogStream::write(std::string_view text) {
    out_->write(text.data(), static_cast<std::streamsize>(text.size()));
    // clear resets the stream's error bits; otherwise every later write would fail too.
    if (!*out_) {
        out_->clear();
        throw std::runtime_error("writing to the output stream failed");
    }
}

// Compared by address: another ostream writing to the same terminal is not treated as the console.
bool OstreamLogStream::is_console() const { return out_ == &std::cout || out_ == &std::cerr || out_ == &std::clog; }

void OstreamLogStream::flush() {
    out_->flush();
    if (!*out_) {
        out_->clear();
        throw std::runtime_error("flushing the output stream failed");
    }
}

StreamHandler::StreamHandler() : StreamHandler(std::cerr) {}
StreamHandler::StreamHandler(std::ostream& out) : stream_(std::make_shared<OstreamLogStream>(out)) {}
StreamHandler::StreamHandler(std::shared_ptr<LogStream> stream) : stream_(std::move(stream)) {}

void StreamHandler::flush() {
    const std::lock_guard guard(lock());
    if (stream_) stream_->flush();
}

std::shared_ptr<LogStream> StreamHandler::setStream(std::shared_ptr<LogStream> stream) {
    const std::lock_guard guard(lock());
    // The old stream is flushed before it is returned, so its buffered text goes out first.
    if (stream_) stream_->flush();
    std::swap(stream_, stream);
    return stream;
}

void StreamHandler::emit(LogRecord& record) {
    std::string text = format(record);
    text += terminator;
    // The write and the flush share one lambda so that, on the console, the whole record goes out
    // inside write_above.
    const auto write = [this, &text] {
        stream_->write(text);
        stream_->flush();
    };
    // A record on the console goes above a live progress display instead of into its line.
    if (stream_->is_console()) {
        platform::term::process_console().write_above(write);
    } else {
        write();
    }
}

std::shared_ptr<Handler> last_resort() {
    auto& slot = last_resort_slot();
    const std::lock_guard guard(slot.mutex);
    return slot.handler;
}

void set_last_resort(std::shared_ptr<Handler> handler) {
    auto& slot = last_resort_slot();
    const std::lock_guard guard(slot.mutex);
    slot.handler = std::move(handler);
}

void register_handler(const std::shared_ptr<Handler>& handler) {
    auto& r = registry();
    // A static initializer runs once, so shutdown is registered with atexit only on the first
    // registration, from any thread.
    static const bool at_exit_registered = (std::atexit(&shutdown), true);
    (void)at_exit_registered;
    const std::lock_guard guard(r.mutex);
    // Expired entries are dropped on each registration so the list does not keep growing with
    // destroyed handlers.
    std::erase_if(r.handlers, [](const std::weak_ptr<Handler>& w) { return w.expired(); });
    for (const auto& w : r.handlers) {
        // Registering again changes nothing: a handler added to two loggers is closed once.
        if (w.lock() == handler) return;
    }
    r.handlers.push_back(handler);
}

void shutdown() {
    std::vector<std::shared_ptr<Handler>> live;
    {
        auto& r = registry();
        const std::lock_guard guard(r.mutex);
        // Reverse order closes the newest first. Strong pointers are taken under the registry
        // lock, and closing runs after the lock is released, so a close that registers a handler
        // cannot deadlock.
        for (auto it = r.handlers.rbegin(); it != r.handlers.rend(); ++it) {
            if (auto h = it->lock()) live.push_back(std::move(h));
        }
    }
    for (const auto& h : live) {
        try {
            // Holding the handler lock keeps flush and close from interleaving with another
            // thread's emit.
            const std::lock_guard guard(h->lock());
            h->flush();
            h->close();
        } catch (...) {
            // Closing at exit is best effort: one failing handler must not keep the others open.
        }
        // Outside the try, so lost records are still reported when flush or close threw.
        h->report_lost_records();
    }
}

}  // namespace platform::logging

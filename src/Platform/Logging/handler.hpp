#pragma once
#include <atomic>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "Platform/Logging/filter.hpp"
#include "Platform/Logging/formatter.hpp"
#include "Platform/Logging/handler_error_report.hpp"
#include "Platform/Logging/levels.hpp"
#include "Platform/Logging/log_record.hpp"

namespace platform::logging {

/// Writes formatted records somewhere. The base filters, takes the handler lock and calls
/// `emit`, then `after_emit` without the lock; whatever they throw never reaches the code that
/// logged: it is reported on standard error, each kind of failure once in one line and its
/// repeats only counted (in full when `full_error_reports()`), and `shutdown` says in one line
/// how many records the handler could not write.
class Handler : public Filterer {
public:
    explicit Handler(int level = NOTSET) : level_(level) {}
    ~Handler() override = default;

    int level() const { return level_.load(std::memory_order_relaxed); }
    void setLevel(int level) { level_.store(level, std::memory_order_relaxed); }
    const std::string& get_name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    void setFormatter(std::shared_ptr<Formatter> formatter);
    std::shared_ptr<Formatter> formatter() const;

    /// Filters the record and, when it passes, emits it under the handler lock and then runs
    /// `after_emit` without it. Returns whether it passed.
    bool handle(LogRecord& record);
    /// The record by this handler's formatter, or by the default one ("%(message)s").
    std::string format(LogRecord& record) const;
    virtual void flush() {}
    /// Releases the handler's resources; a closed file handler opens again with its next record.
    virtual void close() {}

    /// The handler lock, held around `emit` (recursive: a handler may format or flush inside).
    std::recursive_mutex& lock() const { return lock_; }

    /// Writes on standard error how many records the handler could not write since the last
    /// call, if any (`lost_records_line`); `shutdown` calls it.
    void report_lost_records();
    /// What the handler writes to, as its count of lost records names it ("log file
    /// '/x/app.log'"); empty when there is nothing to name.
    virtual std::string target_description() const { return {}; }

protected:
    /// Writes one record; called with the lock held. May throw: the base reports it.
    virtual void emit(LogRecord& record) = 0;
    /// Work that writing `record` started and that must not hold up other threads' records
    /// (called after `emit`, in the same thread, without the lock). May throw: the base reports it.
    virtual void after_emit(LogRecord& record) { (void)record; }
    /// Counts a failure and reports it on standard error: in one line the first time the
    /// handler meets its kind (FailureTally), not at all when it repeats, or in full when
    /// `full_error_reports()` (every kind, repeats at most once a minute: RepeatLimiter). `record` is the record
    /// being written (nullptr: none, as when the file cannot be opened while the handler is
    /// made); `lost` says whether it was lost, which the count at shutdown tells.
    void handle_error(const LogRecord* record, const std::exception_ptr& error, bool lost);

private:
    std::atomic<int> level_;
    std::string name_;
    std::shared_ptr<Formatter> formatter_;
    mutable std::recursive_mutex lock_;
    RepeatLimiter error_repeats_;
    FailureTally failures_;
};

/// Where a stream handler writes.
class LogStream {
public:
    virtual ~LogStream() = default;
    /// Writes the text; throws on failure.
    virtual void write(std::string_view text) = 0;
    virtual void flush() {}
    /// Bytes in the file behind the stream (0 for streams that are not files).
    virtual std::uint64_t size() const { return 0; }
    /// Whether the stream is the process's console (standard output or standard error), which
    /// a live progress display may share: records are then written above the display's lines.
    virtual bool is_console() const { return false; }
};

/// A LogStream over a C++ output stream that it does not own (std::cout, std::cerr, a test's buffer).
class OstreamLogStream : public LogStream {
public:
    explicit OstreamLogStream(std::ostream& out) : out_(&out) {}
    void write(std::string_view text) override;
    /// True over std::cout, std::cerr and std::clog.
    bool is_console() const override;
    void flush() override;

private:
    std::ostream* out_;
};

/// Writes each formatted record and a line break to a stream and flushes it.
class StreamHandler : public Handler {
public:
    /// Writes to standard error.
    StreamHandler();
    explicit StreamHandler(std::ostream& out);
    explicit StreamHandler(std::shared_ptr<LogStream> stream);
    void flush() override;
    /// Replaces the stream; returns the previous one.
    std::shared_ptr<LogStream> setStream(std::shared_ptr<LogStream> stream);
    std::string terminator = "\n";

protected:
    void emit(LogRecord& record) override;
    std::shared_ptr<LogStream> stream_;
};

/// The handler used while no handler is found for a record: WARNING and above, the bare
/// message, to standard error. Replaceable for tests (nullptr drops such records).
std::shared_ptr<Handler> last_resort();
void set_last_resort(std::shared_ptr<Handler> handler);

/// Remembers a handler so that `shutdown` closes it; loggers do this when a handler is added.
void register_handler(const std::shared_ptr<Handler>& handler);
/// Flushes and closes every registered handler that is still alive, newest first, and has each
/// say how many records it could not write (`report_lost_records`). Runs at process exit; may
/// be called before (a new configuration closes the handlers of the old one this way).
void shutdown();

}  // namespace platform::logging

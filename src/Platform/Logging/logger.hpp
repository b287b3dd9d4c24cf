#pragma once
#include <atomic>
#include <concepts>
#include <exception>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Platform/Logging/filter.hpp"
#include "Platform/Logging/handler.hpp"
#include "Platform/Logging/levels.hpp"
#include "Platform/Logging/log_record.hpp"
#include "Platform/Value/value.hpp"

namespace platform::logging {

/// A message format together with the source location of the code that wrote the log call.
/// Converting a text to it captures the caller's location, so variadic log calls keep it.
struct LocatedFormat {
    LocatedFormat(const char* format, std::source_location caller = std::source_location::current())
        : text(format), where(caller) {}
    LocatedFormat(const std::string& format, std::source_location caller = std::source_location::current())
        : text(format), where(caller) {}
    LocatedFormat(std::string_view format, std::source_location caller = std::source_location::current())
        : text(format), where(caller) {}
    std::string_view text;
    std::source_location where;
};

/// Log-call keyword: attach an error (the one being handled by default) and, optionally, its
/// text already rendered.
struct ExcInfo {
    std::exception_ptr error;
    std::string text;
};
inline ExcInfo exc_info(std::exception_ptr error = std::current_exception(), std::string text = {}) {
    return ExcInfo{std::move(error), std::move(text)};
}
/// Log-call keyword: fields to add to the record.
struct Extra {
    Mapping fields;
};
/// Log-call keyword: attach the call stack.
struct StackInfo {
    bool enabled = true;
};

namespace detail {
template <class T>
concept LogKeyword =
    std::same_as<std::remove_cvref_t<T>, ExcInfo> || std::same_as<std::remove_cvref_t<T>, Extra> ||
    std::same_as<std::remove_cvref_t<T>, StackInfo> || std::same_as<std::remove_cvref_t<T>, LogOptions>;

void apply_keyword(LogOptions& options, const ExcInfo& k);
void apply_keyword(LogOptions& options, const Extra& k);
void apply_keyword(LogOptions& options, const StackInfo& k);
void apply_keyword(LogOptions& options, const LogOptions& k);

template <class A>
void collect_one(List& values, LogOptions& options, A&& a) {
    if constexpr (LogKeyword<A>) {
        apply_keyword(options, a);
    } else {
        values.emplace_back(std::forward<A>(a));
    }
}

/// Splits log-call arguments into message arguments and keywords.
template <class... Args>
void collect(List& values, LogOptions& options, Args&&... args) {
    values.reserve(sizeof...(Args));
    (collect_one(values, options, std::forward<Args>(args)), ...);
}
}  // namespace detail

/// A named logger in the dot-separated tree. Loggers live as long as the process; get them
/// with `get_logger`.
class Logger : public Filterer {
public:
    Logger(std::string name, int level);

    const std::string& name() const { return name_; }
    int level() const { return level_.load(std::memory_order_relaxed); }
    void setLevel(int level);
    /// The first level set on this logger or an ancestor (NOTSET when none is set).
    int getEffectiveLevel() const;
    /// Whether a record of `level` would be processed: the cheap check made before anything else.
    bool isEnabledFor(int level) const;
    /// The nearest existing ancestor; nullptr for the root.
    Logger* parent() const { return parent_.load(std::memory_order_acquire); }
    bool propagate() const { return propagate_.load(std::memory_order_relaxed); }
    void set_propagate(bool on) { propagate_.store(on, std::memory_order_relaxed); }
    bool disabled() const { return disabled_.load(std::memory_order_relaxed); }
    void set_disabled(bool on) { disabled_.store(on, std::memory_order_relaxed); }

    /// Adds a handler once; it is closed at process exit.
    void addHandler(std::shared_ptr<Handler> handler);
    void removeHandler(const std::shared_ptr<Handler>& handler);
    std::vector<std::shared_ptr<Handler>> handlers() const;
    /// Whether this logger or an ancestor reached through propagation has a handler.
    bool hasHandlers() const;
    /// The logger named by this one's name, a full stop and `suffix` (for the root: `suffix`).
    Logger& getChild(std::string_view suffix) const;

    /// Log methods: `format` with "%"-style arguments (rendered only when the level is enabled)
    /// and keywords (`exc_info(...)`, `Extra{...}`, `StackInfo{}`) anywhere among them.
    template <class... Args>
    void log(int level, LocatedFormat format, Args&&... args) {
        if (!isEnabledFor(level)) return;
        List values;
        LogOptions options;
        detail::collect(values, options, std::forward<Args>(args)...);
        log_record(level, std::string(format.text), std::move(values), options, format.where);
    }
    template <class... Args>
    void debug(LocatedFormat format, Args&&... args) {
        log(DEBUG, format, std::forward<Args>(args)...);
    }
    template <class... Args>
    void info(LocatedFormat format, Args&&... args) {
        log(INFO, format, std::forward<Args>(args)...);
    }
    template <class... Args>
    void warning(LocatedFormat format, Args&&... args) {
        log(WARNING, format, std::forward<Args>(args)...);
    }
    template <class... Args>
    void error(LocatedFormat format, Args&&... args) {
        log(ERROR, format, std::forward<Args>(args)...);
    }
    template <class... Args>
    void critical(LocatedFormat format, Args&&... args) {
        log(CRITICAL, format, std::forward<Args>(args)...);
    }
    /// ERROR with the error being handled attached.
    template <class... Args>
    void exception(LocatedFormat format, Args&&... args) {
        log(ERROR, format, exc_info(), std::forward<Args>(args)...);
    }

    /// Makes a record at the given location and handles it (no level check).
    void log_record(int level, std::string msg, List args, const LogOptions& options,
                    const std::source_location& where);
    /// Runs the logger's filters and passes the record to the handlers of this logger and of
    /// its ancestors while propagation allows; with no handler at all, to `last_resort`.
    void handle(LogRecord& record);

    /// Back to the state of a new logger (level, propagation, handlers, filters); for tests and configuration.
    void reset(int level);

private:
    friend class Manager;
    void callHandlers(LogRecord& record);

    const std::string name_;
    std::atomic<int> level_;
    std::atomic<Logger*> parent_{nullptr};
    std::atomic<bool> propagate_{true};
    std::atomic<bool> disabled_{false};
    mutable std::mutex handlers_mutex_;
    std::vector<std::shared_ptr<Handler>> handlers_;
};

/// The logger of that name, created on first use (the same object ever after). An empty name
/// or "root" gives the root logger. Names are dot-separated paths: "a.b" is a child of "a";
/// names used only as parents ("a" while only "a.b.c" exists) are placeholders, not loggers,
/// and a logger created later under such a name becomes the parent of the existing descendants.
Logger& get_logger(std::string_view name = {});
Logger& root_logger();
/// Whether a logger (not a placeholder) of that name exists.
bool logger_exists(std::string_view name);
/// Names of all existing loggers except the root, sorted.
std::vector<std::string> logger_names();
/// Drops every record of `level` and below, whatever the loggers say (NOTSET ends this).
void disable(int level = CRITICAL);
/// Resets every logger (root at WARNING, others NOTSET, propagating, enabled, no handlers or
/// filters), closing their handlers, ends `disable`, and restores the last-resort handler, the
/// clock of handler error reports and their one-line form. For tests.
void reset_logging();

}  // namespace platform::logging

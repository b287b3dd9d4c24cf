#pragma once
// The system's entry into the logging facility: loggers wrapped in an adapter that also takes
// a callable as the message (a lazy message), called only when the level is enabled.
#include <concepts>
#include <memory>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Platform/Logging/logger.hpp"
#include "Platform/Value/value.hpp"

namespace core::logging {

using platform::logging::CRITICAL;
using platform::logging::DEBUG;
using platform::logging::ERROR;
using platform::logging::exc_info;
using platform::logging::ExcInfo;
using platform::logging::Extra;
using platform::logging::INFO;
using platform::logging::NOTSET;
using platform::logging::StackInfo;
using platform::logging::WARNING;

/// The log function a callable message is given: each call emits one record at the level of
/// the adapter call, with that call's keywords and source location.
class LogFn {
public:
    LogFn(platform::logging::Logger& logger, int level, const platform::logging::LogOptions& options,
          const std::source_location& where)
        : logger_(&logger), level_(level), options_(&options), where_(where) {}

    /// Emits `format` with "%"-style arguments (keywords such as `Extra{...}` allowed among them).
    template <class... Args>
    void operator()(std::string_view format, Args&&... args) const {
        platform::List values;
        platform::logging::LogOptions options = *options_;
        platform::logging::detail::collect(values, options, std::forward<Args>(args)...);
        logger_->log_record(level_, std::string(format), std::move(values), options, where_);
    }

private:
    platform::logging::Logger* logger_;
    int level_;
    const platform::logging::LogOptions* options_;
    std::source_location where_;
};

/// A callable usable as a lazy message: called with the log function and, after it, the log
/// call's arguments (none, one or two values, or all of them as a span).
template <class F>
concept LazyMessage = !std::is_convertible_v<F, std::string_view> &&
                      (std::invocable<F&, const LogFn&> || std::invocable<F&, const LogFn&, const platform::Value&> ||
                       std::invocable<F&, const LogFn&, const platform::Value&, const platform::Value&> ||
                       std::invocable<F&, const LogFn&, std::span<const platform::Value>>);

/// The message of a log call, a format text or a lazy message, with the source location of
/// the code that made the call. It refers to the caller's objects and lives only during the call.
class Message {
public:
    Message(const char* text, std::source_location where = std::source_location::current())
        : text_(text), where_(where) {}
    Message(const std::string& text, std::source_location where = std::source_location::current())
        : text_(text), where_(where) {}
    Message(std::string_view text, std::source_location where = std::source_location::current())
        : text_(text), where_(where) {}
    // A Message is not a LazyMessage, so this never hides the copy and move constructors.
    template <LazyMessage F>
    // NOLINTNEXTLINE(bugprone-forwarding-reference-overload)
    Message(F&& callable, std::source_location where = std::source_location::current())
        : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          invoke_(&invoke<std::remove_reference_t<F>>),
          where_(where) {}

    bool is_callable() const { return invoke_ != nullptr; }
    std::string_view text() const { return text_; }
    const std::source_location& where() const { return where_; }
    /// Calls the lazy message.
    void call(const LogFn& log, std::span<const platform::Value> args) const { invoke_(callable_, log, args); }

private:
    template <class F>
    static void invoke(void* callable, const LogFn& log, std::span<const platform::Value> args) {
        F& f = *static_cast<F*>(callable);
        if constexpr (std::invocable<F&, const LogFn&, std::span<const platform::Value>>) {
            f(log, args);
        } else if constexpr (std::invocable<F&, const LogFn&>) {
            check_arity(args, 0);
            f(log);
        } else if constexpr (std::invocable<F&, const LogFn&, const platform::Value&>) {
            check_arity(args, 1);
            f(log, args[0]);
        } else {
            check_arity(args, 2);
            f(log, args[0], args[1]);
        }
    }
    static void check_arity(std::span<const platform::Value> args, std::size_t expected);

    std::string_view text_;
    void* callable_ = nullptr;
    void (*invoke_)(void*, const LogFn&, std::span<const platform::Value>) = nullptr;
    std::source_location where_;
};

/// Wraps one logger of the facility; adds no fields to records. Copies are cheap and alike.
class CallableMsgLoggerAdapter {
public:
    explicit CallableMsgLoggerAdapter(platform::logging::Logger& logger) : logger_(&logger) {}

    /// Logs at `level` unless it is disabled, in which case nothing is rendered or called.
    /// A text message is rendered with `args`; a lazy message is called with a log function and
    /// `args`. Keywords (`exc_info(...)`, `Extra{...}`, `StackInfo{}`) may stand among `args`.
    template <class... Args>
    void log(int level, Message msg, Args&&... args) const {
        if (!logger_->isEnabledFor(level)) return;
        platform::List values;
        platform::logging::LogOptions options;
        platform::logging::detail::collect(values, options, std::forward<Args>(args)...);
        dispatch(level, msg, std::move(values), options);
    }
    template <class... Args>
    void debug(Message msg, Args&&... args) const {
        log(DEBUG, msg, std::forward<Args>(args)...);
    }
    template <class... Args>
    void info(Message msg, Args&&... args) const {
        log(INFO, msg, std::forward<Args>(args)...);
    }
    template <class... Args>
    void warning(Message msg, Args&&... args) const {
        log(WARNING, msg, std::forward<Args>(args)...);
    }
    template <class... Args>
    void error(Message msg, Args&&... args) const {
        log(ERROR, msg, std::forward<Args>(args)...);
    }
    template <class... Args>
    void critical(Message msg, Args&&... args) const {
        log(CRITICAL, msg, std::forward<Args>(args)...);
    }
    /// ERROR with the error being handled attached.
    template <class... Args>
    void exception(Message msg, Args&&... args) const {
        log(ERROR, msg, exc_info(), std::forward<Args>(args)...);
    }

    bool isEnabledFor(int level) const { return logger_->isEnabledFor(level); }
    /// An adapter around the child logger named by this logger's name, a full stop and `name`.
    CallableMsgLoggerAdapter getChild(std::string_view name) const {
        return CallableMsgLoggerAdapter(logger_->getChild(name));
    }
    platform::logging::Logger& logger() const { return *logger_; }
    const std::string& name() const { return logger_->name(); }

private:
    void dispatch(int level, const Message& msg, platform::List args,
                  const platform::logging::LogOptions& options) const;

    platform::logging::Logger* logger_;
};

/// A new adapter around the facility's logger of that name.
CallableMsgLoggerAdapter getLogger(std::string_view name);

}  // namespace core::logging

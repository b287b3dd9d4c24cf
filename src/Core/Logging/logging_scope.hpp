#pragma once
// Per-thread nesting counters: `Level`, and `LoggingScope`, a named nesting level whose depth
// records can show as indentation.
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "Platform/Value/value.hpp"

namespace core::logging {

/// An integer that may be unset; misuse is a programming error (std::logic_error).
class Level {
public:
    /// Adds `n`; an unset level becomes 0 first.
    void add(int n = 1);
    /// Subtracts `n`; the level must be set.
    void subtract(int n = 1);
    /// The value; an unset level becomes 0 first.
    int value();
    /// Gives the start value; only while unset.
    void set(int value);
    /// An unset level becomes 0.
    void ensure_initialized();
    bool is_set() const { return value_.has_value(); }

private:
    std::optional<int> value_;
};

/// The calling thread's level for a record field, created (unset) on first use.
Level& thread_level(const std::string& record_field);

/// A named per-thread nesting level: all scopes with the same record field share one level per thread.
class LoggingScope {
public:
    /// Scoped use: enters on construction, leaves on destruction (also when unwinding).
    class [[nodiscard]] Guard {
    public:
        Guard(const LoggingScope& scope, const std::source_location& where);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        const LoggingScope& scope() const { return *scope_; }

    private:
        const LoggingScope* scope_;
    };

    /// `identifier` names the scope in its messages.
    LoggingScope(std::string record_field, platform::Value identifier);

    const std::string& record_field() const { return record_field_; }
    const platform::Value& identifier() const { return identifier_; }
    /// The calling thread's level of this scope's record field.
    Level& level() const { return thread_level(record_field_); }
    /// Logs "entered <identifier> at <file>: <line>" at DEBUG on "Core.Logging.LoggingScope"
    /// (the location is that of the opener) and adds 1 to the level.
    void enter(const std::source_location& where = std::source_location::current()) const;
    /// Subtracts 1 (the level must be above 0) and logs "left <identifier>" at DEBUG.
    void leave() const;
    /// Opens the scope for the guard's lifetime.
    Guard scoped(const std::source_location& where = std::source_location::current()) const {
        return Guard(*this, where);
    }
    /// Sets the start value of this thread's level (only while unset).
    void operator()(int start) const { level().set(start); }
    /// The current depth in this thread.
    int operator()() const { return level().value(); }

private:
    std::string record_field_;
    platform::Value identifier_;
};

/// The one scope of the system: record field "indent", identifier "logging_scope".
const LoggingScope& logging_scope();

}  // namespace core::logging

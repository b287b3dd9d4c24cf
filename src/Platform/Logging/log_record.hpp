#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Value/value.hpp"

namespace platform::logging {

/// What a log call attaches besides its message: an error, extra record fields, the stack.
struct LogOptions {
    /// The error to attach (its text and nested causes are rendered by the formatter).
    std::exception_ptr exc_info;
    /// Text of the error already rendered by the caller (a stack trace, say); used as is.
    std::string exc_text;
    /// Fields added to the record; they may not replace the record's own fields.
    Mapping extra;
    /// Attach the call stack of the logging call.
    bool stack_info = false;
};

/// One logging event. Filters may change it and add fields; formatters fill `message`,
/// `asctime` and `exc_text`.
struct LogRecord {
    std::string name;
    int levelno = 0;
    std::string levelname;
    std::string msg;
    List args;
    std::string message;
    std::string asctime;
    std::string pathname;
    std::string filename;
    std::string module;
    int lineno = 0;
    std::string funcName;
    double created = 0;          // seconds since the epoch
    double msecs = 0;            // milliseconds part of `created`
    double relativeCreated = 0;  // milliseconds since the facility was loaded
    std::uint64_t thread = 0;
    std::string threadName;
    int process = 0;
    std::exception_ptr exc_info;
    std::string exc_text;
    std::string stack_info;
    /// Fields added by `extra` or by filters, in the order they were added.
    Mapping fields;

    /// The message with its arguments merged: `msg` as is without arguments, else
    /// `msg % args` (one mapping argument serves "%(key)s" formats). Throws FormatError.
    std::string getMessage() const;

    /// Any field by name, the added ones included; nothing when there is none.
    std::optional<Value> field(std::string_view field_name) const;
    /// Adds or replaces an added field.
    void set_field(std::string field_name, Value value) { fields.set(Value(std::move(field_name)), std::move(value)); }
    /// Whether `field_name` is one of the record's own fields (which `extra` may not replace).
    static bool is_builtin_field(std::string_view field_name);
};

/// Builds a record stamped with the current time, thread and process, and the given source location.
/// Throws std::invalid_argument when `options.extra` names a built-in field.
LogRecord make_record(std::string name, int level, std::string msg, List args, const LogOptions& options,
                      const std::source_location& where);

/// Name of the calling thread as records show it ("MainThread" for the first thread that logs
/// unless named, "Thread-N" otherwise).
std::string current_thread_name();
/// Names the calling thread for its records.
void set_current_thread_name(std::string name);

/// The error and the causes nested in it (std::throw_with_nested), outermost first; at most
/// MAX_EXCEPTION_CHAIN of them, which guards against a chain that loops back on itself.
inline constexpr std::size_t MAX_EXCEPTION_CHAIN = 100;
std::vector<std::exception_ptr> exception_chain(const std::exception_ptr& error);
/// The message of one error: what() of a std::exception, else "unknown error".
std::string exception_message(const std::exception_ptr& error);

/// The text of an attached error: by the describer installed with `set_exception_describer`,
/// or else `describe_exception_chain`.
std::string describe_exception(const std::exception_ptr& error);
/// An error and its nested causes, outermost first: "Type: message" per line, causes
/// introduced by "Caused by: ".
std::string describe_exception_chain(const std::exception_ptr& error);
/// Installs what renders attached errors (a component that records throw sites adds their trace).
void set_exception_describer(std::function<std::string(const std::exception_ptr&)> describer);
/// Installs what gives the current call stack for `StackInfo`, one frame a line.
void set_stack_provider(std::function<std::string()> provider);

/// The bare function name of a compiler's function signature ("void ns::f(int)" -> "ns::f").
std::string bare_function_name(std::string_view signature);

}  // namespace platform::logging

/*
 * Builds log records, answers their fields by name, and renders what they attach: the call stack
 * and errors with their nested causes. make_record stamps the record with system-clock time,
 * thread and process ids, a per-thread name and the source location reduced by bare_function_name.
 * It then copies the options and refuses extra fields that collide with the built-in names. The
 * stack and error texts come from providers kept in a shared Hooks object; each is copied out
 * under its mutex and called after the lock is released, with describe_exception_chain as the
 * fallback for errors.
 */
#include "Platform/Logging/log_record.hpp"

#include <cxxabi.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <typeinfo>

#include "Platform/Logging/levels.hpp"
#include "Platform/Logging/percent_format.hpp"
#include "Platform/Os/process.hpp"

namespace platform::logging {
namespace {

using Clock = std::chrono::system_clock;

// Readable name of a type, e.g. "std::runtime_error" (GCC and MinGW mangle names alike).
std::string type_name(const std::type_info& type) {
    // __cxa_demangle returns a malloc'd buffer and sets status to 0 on success; the unique_ptr
    // frees that buffer, and any failure falls back to the mangled name.
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// Captured during static initialisation, which runs on the main thread.
const std::thread::id MAIN_THREAD = std::this_thread::get_id();
// This is the origin for relativeCreated, so it measures from the static initialisation of this
// file rather than from the first record.
const Clock::time_point START_TIME = Clock::now();

// is_builtin_field scans this list, so it decides which keys make_record refuses from extra.
constexpr std::array<std::string_view, 21> BUILTIN_FIELDS = {
    "name",       "levelno", "levelname", "msg",      "args",      "message", "asctime",         "pathname",
    "filename",   "module",  "lineno",    "funcName", "created",   "msecs",   "relativeCreated", "thread",
    "threadName", "process", "exc_info",  "exc_text", "stack_info"};

std::optional<std::string>& thread_name_slot() {
    // One slot per thread, empty until current_thread_name or set_current_thread_name fills it.
    thread_local std::optional<std::string> name;
    return name;
}

struct Hooks {
    std::mutex mutex;
    std::function<std::string()> stack;
    std::function<std::string(const std::exception_ptr&)> error;
};

Hooks& record_hooks() {
    // Released from its unique_ptr and never deleted, so the hooks stay usable from destructors
    // running at exit.
    static auto* h = std::make_unique<Hooks>().release();
    return *h;
}

std::string stack_text() {
    std::function<std::string()> provider;
    {
        auto& h = record_hooks();
        const std::lock_guard guard(h.mutex);
        // Only the std::function copy happens under the lock; the provider runs after it, so a
        // provider that installs hooks or logs does not block on this mutex.
        provider = h.stack;
    }
    std::string trace = provider ? provider() : std::string("  (no call stack available)");
    while (!trace.empty() && trace.back() == '\n') trace.pop_back();
    return "Stack (most recent call first):\n" + trace;
}

}  // namespace

std::string LogRecord::getMessage() const {
    if (args.empty()) return msg;
    return PercentFormat(msg).render(args);
}

bool LogRecord::is_builtin_field(std::string_view field_name) {
    for (const auto f : BUILTIN_FIELDS) {
        if (f == field_name) return true;
    }
    return false;
}

std::optional<Value> LogRecord::field(std::string_view n) const {
    // Ordered by how often record formats ask for them.
    if (n == "message") return Value(message);
    if (n == "asctime") return Value(asctime);
    if (n == "levelname") return Value(levelname);
    if (n == "name") return Value(name);
    if (n == "thread") return Value(thread);
    if (n == "levelno") return Value(levelno);
    if (n == "msg") return Value(msg);
    if (n == "args") return Value(Tuple{args});
    if (n == "pathname") return Value(pathname);
    if (n == "filename") return Value(filename);
    if (n == "module") return Value(module);
    if (n == "lineno") return Value(lineno);
    if (n == "funcName") return Value(funcName);
    if (n == "created") return Value(created);
    if (n == "msecs") return Value(msecs);
    if (n == "relativeCreated") return Value(relativeCreated);
    if (n == "threadName") return Value(threadName);
    if (n == "process") return Value(process);
    // Empty texts read as a null Value, and exc_info is rendered through describe_exception on
    // every lookup.
    if (n == "exc_text") return exc_text.empty() ? Value() : Value(exc_text);
    if (n == "exc_info") return exc_info ? Value(describe_exception(exc_info)) : Value();
    if (n == "stack_info") return stack_info.empty() ? Value() : Value(stack_info);
    // Added fields are looked up last, so a field set with set_field under a built-in name is
    // never returned here.
    if (const Value* v = fields.find(Value(n))) return *v;
    return std::nullopt;
}

LogRecord make_record(std::string name, int level, std::string msg, List args, const LogOptions& options,
                      const std::source_location& where) {
    LogRecord r;
    const auto now = Clock::now();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    r.name = std::move(name);
    r.levelno = level;
    r.levelname = level_name(level);
    r.msg = std::move(msg);
    r.args = std::move(args);
    r.pathname = where.file_name();
    // Both separators are accepted: "src\a\b.cpp" and "src/a/b.cpp" both give filename "b.cpp",
    // and the last dot then gives module "b".
    const auto slash = r.pathname.find_last_of("/\\");
    r.filename = slash == std::string::npos ? r.pathname : r.pathname.substr(slash + 1);
    const auto dot = r.filename.rfind('.');
    r.module = dot == std::string::npos ? r.filename : r.filename.substr(0, dot);
    r.lineno = static_cast<int>(where.line());
    r.funcName = bare_function_name(where.function_name());
    r.created = static_cast<double>(ns) / 1e9;
    // Whole milliseconds, as records have always carried them.
    r.msecs = static_cast<double>((ns % 1'000'000'000) / 1'000'000);  // NOLINT(bugprone-integer-division)
    r.relativeCreated =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - START_TIME).count()) / 1e6;
    r.thread = os::current_thread_id();
    r.threadName = current_thread_name();
    r.process = os::current_process_id();
    r.exc_info = options.exc_info;
    r.exc_text = options.exc_text;
    // The stack is captured before the extra check below, so a record refused there has still
    // called the stack provider.
    if (options.stack_info) r.stack_info = stack_text();
    for (const auto& [key, value] : options.extra) {
        const std::string k = key.str();
        // The check uses the key's str() text, and throwing discards the half-built record.
        if (LogRecord::is_builtin_field(k)) {
            throw std::invalid_argument("Attempt to overwrite " + quote_text(k) + " in LogRecord");
        }
        r.fields.set(key, value);
    }
    return r;
}

std::string current_thread_name() {
    auto& slot = thread_name_slot();
    if (!slot) {
        static std::atomic<int> counter{0};
        // The main thread is recognised by the id captured at static initialisation. Other threads
        // are numbered in the order in which each first asks, starting at Thread-1, not in the
        // order they were created.
        slot = std::this_thread::get_id() == MAIN_THREAD ? std::string("MainThread")
                                                         : "Thread-" + std::to_string(++counter);
    }
    return *slot;
}

void set_current_thread_name(std::string name) { thread_name_slot() = std::move(name); }

void set_stack_provider(std::function<std::string()> provider) {
    auto& h = record_hooks();
    const std::lock_guard guard(h.mutex);
    h.stack = std::move(provider);
}

void set_exception_describer(std::function<std::string(const std::exception_ptr&)> describer) {
    auto& h = record_hooks();
    const std::lock_guard guard(h.mutex);
    h.error = std::move(describer);
}

std::string describe_exception(const std::exception_ptr& error) {
    std::function<std::string(const std::exception_ptr&)> describer;
    {
        auto& h = record_hooks();
        const std::lock_guard guard(h.mutex);
        describer = h.error;
    }
    if (describer) return describer(error);
    return describe_exception_chain(error);
}

std::vector<std::exception_ptr> exception_chain(const std::exception_ptr& error) {
    std::vector<std::exception_ptr> chain;
    // Each step rethrows the current error only to inspect it: a std::nested_exception yields the
    // next cause, and anything else ends the chain.
    for (std::exception_ptr current = error; current && chain.size() < MAX_EXCEPTION_CHAIN;) {
        chain.push_back(current);
        std::exception_ptr next;
        try {
            std::rethrow_exception(current);
        } catch (const std::nested_exception& nested) {
            next = nested.nested_ptr();
        } catch (...) {
            // Nothing nested in it: the end of the chain.
        }
        current = next;
    }
    return chain;
}

std::string exception_message(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

std::string describe_exception_chain(const std::exception_ptr& error) {
    std::string out;
    for (const std::exception_ptr& current : exception_chain(error)) {
        std::string line;
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            std::string type = type_name(typeid(e));
            // std::throw_with_nested wraps the thrown type; show the type the code threw.
            constexpr std::string_view WRAPPER = "std::_Nested_exception<";
            // Example: "std::_Nested_exception<std::runtime_error>" becomes "std::runtime_error";
            // type names with any other spelling pass through unchanged.
            if (type.starts_with(WRAPPER) && type.ends_with(">")) {
                type = type.substr(WRAPPER.size(), type.size() - WRAPPER.size() - 1);
            }
            line = type + ": " + e.what();
        } catch (...) {
            line = "unknown error";
        }
        // Two causes give "std::runtime_error: outer\nCaused by: std::logic_error: inner".
        out += (out.empty() ? "" : "\nCaused by: ") + line;
    }
    return out;
}

std::string bare_function_name(std::string_view signature) {
    // GCC writes "ret ns::{anonymous}::f(args) [with T = ...]", clang "ret ns::(anonymous namespace)::f(args)
    // [T = ...]": both give "ns::{anonymous}::f".
    // Every record asks this, so only clang's spelling pays for a copy.
    constexpr std::string_view CLANG_ANONYMOUS = "(anonymous namespace)";
    // The clang spelling is rewritten and the function recurses once; the rewritten text no longer
    // contains the marker, so the recursion stops there.
    if (signature.find(CLANG_ANONYMOUS) != std::string_view::npos) {
        std::string text(signature);
        for (auto at = text.find(CLANG_ANONYMOUS); at != std::string::npos; at = text.find(CLANG_ANONYMOUS, at))
            text.replace(at, CLANG_ANONYMOUS.size(), "{anonymous}");
        return bare_function_name(text);
    }
    // The name ends at the first parenthesis outside templates that opens a parameter list.
    int angle = 0;
    std::size_t end = signature.size();
    for (std::size_t i = 0; i < signature.size(); ++i) {
        const char c = signature[i];
        if (c == '<') ++angle;
        if (c == '>' && angle > 0) --angle;
        // i > 0 keeps a leading parenthesis from ending the name at position 0, and angle == 0
        // skips parentheses inside template arguments.
        if (c == '(' && angle == 0 && i > 0) {
            if (signature.substr(0, i).ends_with("operator")) {
                // Together with the loop's own increment, this steps over both characters of "()",
                // so in "auto S::operator()(int)" the name ends at the second "(".
                ++i;  // "operator()": the call operator's own parentheses
                continue;
            }
            end = i;
            break;
        }
    }
    std::string_view head = signature.substr(0, end);
    // The return type ends at the last blank outside template arguments.
    angle = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
        const char c = head[i];
        if (c == '<') ++angle;
        if (c == '>' && angle > 0) --angle;
        // Trace: in "void ns::f" the last outer blank is at index 4, so start is 5 and head
        // becomes "ns::f"; blanks inside "<...>" are ignored.
        if (c == ' ' && angle == 0) start = i + 1;
    }
    head = head.substr(start);
    while (!head.empty() && (head.front() == '*' || head.front() == '&')) head.remove_prefix(1);
    return std::string(head);
}

}  // namespace platform::logging

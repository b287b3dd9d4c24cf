/*
 * Turns an exception_ptr into text by rethrowing it to read its type, message, object address and
 * nested cause, then follows the cause chain and, for each link, its context. Throw-site stacks
 * are looked up by the thrown object's address. When none was recorded, the unhandled report ends
 * with the stack where the error was caught.
 */
#include "Core/Inspect/exception_report.hpp"

#include <cxxabi.h>

#include <boost/core/demangle.hpp>
#include <memory>
#include <sstream>

#include "Core/Inspect/error_context.hpp"
#include "Core/Inspect/throw_recorder.hpp"

namespace core::inspect {
namespace {

// The loop repeats until no prefix matches, so stacked wrappers come off one at a time:
// "core::inspect::WithErrorContext<std::__nested<X>>" becomes "std::__nested<X>", then "X".
std::string strip_wrappers(std::string name) {
    // An error raised with a cause or a context is thrown as a wrapper around the error's own
    // type; the report names the type the code raised.
    bool stripped = true;
    while (stripped) {
        stripped = false;
        for (const std::string prefix :
             {"std::_Nested_exception<", "std::__nested<", "core::inspect::WithErrorContext<"}) {
            if (name.rfind(prefix, 0) == 0 && name.back() == '>') {
                name = name.substr(prefix.size(), name.size() - prefix.size() - 1);
                stripped = true;
            }
        }
    }
    return name;
}

std::string format_trace(const boost::stacktrace::stacktrace& trace) {
    std::ostringstream out;
    std::size_t i = 0;
    for (const auto& frame : trace) {
        std::string name = frame.name();
        if (name.empty()) name = "??";
        out << "  " << i++ << "# " << name;
        const std::string file = frame.source_file();
        if (!file.empty()) out << " at " << file << ":" << frame.source_line();
        out << "\n";
    }
    return out.str();
}

struct Described {
    std::string type;
    std::string message;
    // Address of the whole thrown object, the key for recorded_trace; it stays null for errors
    // that are not std::exception.
    const void* object = nullptr;
    std::exception_ptr cause;
};

Described describe(const std::exception_ptr& error) {
    Described d;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        d.type = type_name(typeid(e));
        d.message = e.what();
        // Casting to void* gives the start of the most derived object, which can differ from &e
        // when std::exception is not its first base.
        d.object = dynamic_cast<const void*>(&e);
        if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e)) d.cause = nested->nested_ptr();
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        d.type = type ? type_name(*type) : "unknown error";
    }
    return d;
}

}  // namespace

std::string type_name(const std::type_info& type) { return strip_wrappers(boost::core::demangle(type.name())); }

std::string error_type_name(const std::exception_ptr& error) { return describe(error).type; }

std::string throw_trace(const std::exception_ptr& error) {
    const Described d = describe(error);
    if (d.object == nullptr) return {};
    const auto trace = detail::recorded_trace(d.object);
    return trace ? format_trace(*trace) : std::string();
}

// Skips one frame, this function's own, and keeps at most 64 frames.
std::string current_trace() { return format_trace(boost::stacktrace::stacktrace(1, 64)); }

namespace {

// Each error of the cause chain with its stack, and after it the error it interrupted (its
// context), told as a report of its own. `budget` bounds the whole report, should a chain
// ever lead back to itself.
void append_report(std::string& report, const std::exception_ptr& error, const std::string& header, bool traces,
                   int& budget) {
    std::exception_ptr current = error;
    bool first = true;
    // The budget is shared with the recursive calls for contexts, so the caller's 100 bounds the
    // number of errors in the whole report.
    while (current && budget-- > 0) {
        const Described d = describe(current);
        report += (first ? header : "Caused by: ") + d.type;
        if (!d.message.empty()) report += ": " + d.message;
        report += "\n";
        const auto recorded = traces && d.object ? detail::recorded_trace(d.object) : std::nullopt;
        const std::string trace = recorded ? format_trace(*recorded) : std::string();
        if (!trace.empty()) report += "Stack trace (most recent call first):\n" + trace;
        // A context is told right after the error it belongs to, before that error's cause.
        if (const auto context = error_context(current))
            append_report(report, context, "Raised while handling: ", traces, budget);
        first = false;
        current = d.cause;
    }
}

}  // namespace

std::string unhandled_error_report(const std::exception_ptr& error) {
    std::string report;
    int budget = 100;
    append_report(report, error, "Unexpected error: ", true, budget);
    // A stack recorded for any listed error, a context's included, counts; only when there is none
    // is the catch site's stack added.
    if (report.find("Stack trace") == std::string::npos)
        report += "Stack trace where it was caught (most recent call first):\n" + current_trace();
    return report;
}

std::string error_chain_text(const std::exception_ptr& error) {
    std::string text;
    int budget = 100;
    append_report(text, error, "", false, budget);
    // Drops the newline after the last line.
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace core::inspect

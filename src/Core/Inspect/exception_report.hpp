#pragma once
// What is known about an error that nothing handled: its type, message, causes, and the call
// stack where it was thrown.
#include <exception>
#include <string>
#include <typeinfo>

namespace core::inspect {

/// The readable name of a type ("core::UserError"); an error raised with a cause shows as the
/// type it was raised as.
std::string type_name(const std::type_info& type);

/// The dynamic type name of an error (for errors that are not std::exception: the name of
/// their type, when the run-time can tell it).
std::string error_type_name(const std::exception_ptr& error);

/// The call stack, with function names, of the place where `error` was thrown, one frame a
/// line; empty when it was not recorded (errors that are not std::exception, or thrown before
/// the recorder could see them).
std::string throw_trace(const std::exception_ptr& error);

/// The current call stack, one frame a line.
std::string current_trace();

/// "TYPE: MESSAGE" of `error`, then one line for each cause ("Caused by: TYPE: MESSAGE") and
/// for each error it interrupted ("Raised while handling: TYPE: MESSAGE"), in the order of
/// unhandled_error_report, without stacks and without a final newline.
std::string error_chain_text(const std::exception_ptr& error);

/// The report of an error that ends the program abnormally: "Unexpected error: TYPE: MESSAGE",
/// each cause as "Caused by: TYPE: MESSAGE", each followed by "Stack trace (most recent call
/// first):" and the frames of its throw where they were recorded, and by the error it
/// interrupted (its context, error_context.hpp) as "Raised while handling: TYPE: MESSAGE" with
/// its own causes and frames. Ends with a newline.
std::string unhandled_error_report(const std::exception_ptr& error);

}  // namespace core::inspect

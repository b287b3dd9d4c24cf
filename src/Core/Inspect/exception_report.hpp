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

/// The report of an error that ends the program abnormally: "Unexpected error: TYPE: MESSAGE",
/// each cause as "Caused by: TYPE: MESSAGE", then "Stack trace (most recent call first):" and
/// the frames of the outermost error's throw. Ends with a newline.
std::string unhandled_error_report(const std::exception_ptr& error);

}  // namespace core::inspect

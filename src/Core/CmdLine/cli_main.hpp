#pragma once
// The runner of a program's command line, and the process's way out.
#include <functional>
#include <string>
#include <vector>

#include "Core/CmdLine/handlers.hpp"
#include "Platform/Value/value.hpp"

namespace core::cmdline {

/// A program's run function: gets the arguments after the program path.
using RunFunction = std::function<platform::Value(const std::vector<std::string>& args)>;

/// Wraps `func`: the wrapper installs the user-break handler, runs `func` inside
/// `handling_parser_error` with `exception_logger`, reports a user break still pending when
/// it returns, and returns its result. The colour handling of the standard streams is turned
/// on by `run_main`, around everything the process writes.
RunFunction cli_main(RunFunction func, ExceptionLogger exception_logger = std::nullopt);

/// The body of main(): turns on the colour handling of the standard streams, runs `run` and
/// returns the process's exit status: 0 when it returns; the status of an exit request; 1 for
/// a user break that no handler reported ("User break" in bright red); 3 for any other error,
/// whose report (type, message, causes, stack) goes to standard error.
int run_main(const std::function<void()>& run);

/// The status of an abnormal end.
inline constexpr int UNEXPECTED_ERROR_STATUS = 3;

}  // namespace core::cmdline

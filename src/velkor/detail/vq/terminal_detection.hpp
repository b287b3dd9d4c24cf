#pragma once
// Whether standard output is a terminal and how wide it is, as the environment may override:
// "VQ_STDOUT_IS_TERMINAL" (a true or false word) and "VQ_STDOUT_WIDTH" (an integer).
#include <cstdint>

namespace vq {

/// "VQ_STDOUT_IS_TERMINAL" when set, else whether the process's standard output is a terminal.
/// The variable is read once per process; a bad value throws core::UserError on every call.
/// When it is true and "VQ_STDOUT_WIDTH" is not set, a warning is issued (once).
bool stdout_is_terminal();

/// "VQ_STDOUT_WIDTH" (80 when not set) while "VQ_STDOUT_IS_TERMINAL" is true, else the console
/// width. A bad width throws core::UserError on every call that needs it.
std::int64_t stdout_columns();

/// Forgets both answers, so that the next call reads the environment again (tests only).
void reset_terminal_answers_for_tests();

}  // namespace vq

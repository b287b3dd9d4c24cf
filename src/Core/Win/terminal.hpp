#pragma once
// Whether a standard stream is a terminal, and how large the terminal is.
#include <optional>
#include <string_view>

#include "Core/Win/console_api.hpp"

namespace core::win {

/// Columns of the terminal: COLUMNS when it holds a positive integer, else the width the
/// platform reports for the start-time standard output, else 80.
int width();
/// Lines of the terminal: LINES when it holds a positive integer, else the platform's, else 24.
int height();

/// Whether the start-time stream "stdout", "stderr" or "stdin" is an interactive terminal.
/// Throws std::out_of_range for any other name.
bool is_terminal(std::string_view stream_name);

/// The size from the two environment texts (absent when unset) and the size the platform
/// reported (absent without a terminal); each of the two environment values takes precedence
/// when it is a positive integer, and a missing or zero size falls back to 80 by 24.
TerminalSize resolve_terminal_size(std::optional<std::string_view> columns_env,
                                   std::optional<std::string_view> lines_env, std::optional<TerminalSize> reported);

}  // namespace core::win

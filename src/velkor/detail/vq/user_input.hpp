#pragma once
// Questions to the user on the console. Prompts are forced through echo (they show in quiet
// mode too); answers are read from standard input.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "velkor/detail/vq/styles.hpp"

namespace vq {

/// Standard input ended before a line was read.
class EndOfInput : public std::runtime_error {
public:
    EndOfInput() : std::runtime_error("end of standard input") {}
};

namespace detail {
/// One line of standard input without its LF or CR LF; EndOfInput when nothing is left.
std::string read_stdin_line();
/// Whether answers come from the process's standard input (not a test stream).
bool reading_stdin();
}  // namespace detail

/// Reads answers from `stream` instead of standard input; nullptr restores standard input
/// (tests only).
void set_input_stream_for_tests(std::FILE* stream);

/// Reads one line from standard input without its line end; with `hide_input` the typed
/// characters are not shown while standard input is a terminal. Throws EndOfInput at the end.
std::string read_input_line(bool hide_input);

/// Echoes "<message>: " in `style` (forced, no line end), reads one line (without showing it
/// when `password`), marks the calling thread's next output as a new line and returns the line
/// without its line end.
std::string user_input(const std::string& message, const Style& style = core::cmdline::dark_yellow,
                       bool password = false);

/// Asks "<message> (y/n): " ("Y/n" or "y/N" with a default) in bold until the lower-cased answer
/// is "y", "n", or empty with a default. Blanks are not trimmed.
bool ask_user(const std::string& message, std::optional<bool> default_answer = std::nullopt);

}  // namespace vq

#pragma once
// What the programs ask of the terminal behind the standard streams.

namespace core::cmdline {

/// Whether the standard stream with that descriptor (1 or 2) is a terminal.
bool std_stream_is_terminal(int fd);

/// The console's column count: COLUMNS when it holds a positive number, else the width of the
/// terminal on standard output, else 80.
int console_columns();

}  // namespace core::cmdline

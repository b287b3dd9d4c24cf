/*
 * Delegates both terminal queries to core::win; any descriptor other than 2 is asked about as
 * standard output.
 */
#include "Core/CmdLine/terminal_queries.hpp"

#include "Core/Win/terminal.hpp"

namespace core::cmdline {

bool std_stream_is_terminal(int fd) { return core::win::is_terminal(fd == 2 ? "stderr" : "stdout"); }

int console_columns() { return core::win::width(); }

}  // namespace core::cmdline

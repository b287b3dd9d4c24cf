#pragma once
// The standard streams a program starts with.

namespace platform::os {

/// Opens the null device on each of the standard input, output and error that the program was
/// started without (`prog >&-`), so that no file opened later takes that place and receives what
/// is meant for the console. Call first in main(). Nothing on Windows, whose handles are never
/// reused as standard ones. Never throws.
void open_missing_standard_streams() noexcept;

}  // namespace platform::os

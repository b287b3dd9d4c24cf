#pragma once
// Whether a file may tell this program what to do: configuration found in a shared place (a
// world-writable current directory, say) is obeyed only when someone the user trusts wrote it.
#include <cstdint>
#include <optional>
#include <string>

namespace platform::os {

/// Why the open file `native_handle` (a file descriptor on POSIX systems, a HANDLE on Windows)
/// may not configure this program, or nullopt when it may. It may when its owner is the user the
/// program runs as or the administrator (root; on Windows the SYSTEM account or the
/// Administrators group) and, on POSIX systems, neither its group nor others may write to it.
/// A file whose owner cannot be read is not trusted, and the reason says why.
std::optional<std::string> why_file_is_untrusted(std::intptr_t native_handle);

}  // namespace platform::os

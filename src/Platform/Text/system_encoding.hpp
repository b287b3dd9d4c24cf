#pragma once
// The encoding the system prefers for text files.
#include <string>

namespace platform::text {

/// The name of the encoding the system prefers for text files: on Windows the ANSI code page of
/// the system locale as "cp" and its number ("cp1250"; the process's own code page, which the
/// application manifest makes UTF-8, is not what the system's editors save in); elsewhere the
/// character set of the user's locale ("UTF-8", "ISO-8859-2"), where the C and POSIX locales
/// count as UTF-8. The name may be one the registry does not know.
std::string preferred_encoding();

}  // namespace platform::text

#pragma once
// Failures of file operations, named with the operating system's reason.
#include <filesystem>
#include <string>
#include <system_error>

namespace platform::os::detail {

/// The error code of the operating system's error number `code`: an errno value on POSIX
/// systems, a Win32 error (GetLastError) on Windows.
std::error_code os_error(int code);

/// The calling thread's last operating-system error number (errno; GetLastError on Windows).
int last_os_error();

/// Throws std::filesystem::filesystem_error `what` about `path` with the reason `os_error(code)`.
[[noreturn]] void throw_file_error(const std::string& what, const std::filesystem::path& path, int code);

/// throw_file_error with the calling thread's last operating-system error, read before `what`
/// becomes a string (an allocation may change it).
[[noreturn]] void throw_last_file_error(const char* what, const std::filesystem::path& path);

/// The error's text without the paths it names: what failed and the system's reason
/// ("cannot set file time: Permission denied"), for a message that names the file itself. The
/// standard library's text adds a prefix and the paths in brackets, which are left out.
std::string file_error_text(const std::filesystem::filesystem_error& error);

}  // namespace platform::os::detail

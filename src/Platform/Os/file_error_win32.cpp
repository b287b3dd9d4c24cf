/*
 * On Windows, error numbers are Win32 codes from GetLastError, placed in the system category so
 * that their messages are the system's.
 */
#include "Platform/Os/file_error.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace platform::os::detail {

std::error_code os_error(int code) { return {code, std::system_category()}; }

int last_os_error() { return static_cast<int>(::GetLastError()); }

}  // namespace platform::os::detail

/*
 * On POSIX systems, error numbers are errno values, so they belong to the generic category.
 */
#include <cerrno>

#include "Platform/Os/file_error.hpp"

namespace platform::os::detail {

std::error_code os_error(int code) { return {code, std::generic_category()}; }

int last_os_error() { return errno; }

}  // namespace platform::os::detail

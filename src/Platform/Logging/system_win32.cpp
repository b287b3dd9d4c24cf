/*
 * Windows versions of the logging facility's system services, built on the Win32 thread and
 * process identifiers, the secure time functions, the demangler of MinGW's GCC and the
 * wide-character fopen.
 */
#include "Platform/Logging/system.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace platform::logging::detail {

std::uint64_t current_thread_id() { return static_cast<std::uint64_t>(::GetCurrentThreadId()); }

int current_process_id() { return static_cast<int>(::GetCurrentProcessId()); }

std::tm broken_down_time(std::time_t t, bool utc) {
    std::tm tm{};
    if (utc) {
        ::gmtime_s(&tm, &t);
    } else {
        ::localtime_s(&tm, &t);
    }
    return tm;
}

std::time_t local_time_to_epoch(std::tm tm) { return std::mktime(&tm); }

std::string type_name(const std::type_info& type) {
    // MinGW's GCC uses the same mangled names as on POSIX systems.
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
    // The mode is widened byte by byte, which is enough because the stdio modes are plain ASCII.
    // _wfopen takes the path in its native wide form, so no character is lost to the ANSI code
    // page.
    const std::wstring wmode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(path.c_str(), wmode.c_str());
}

}  // namespace platform::logging::detail

/*
 * POSIX versions of the logging facility's system services, built on the gettid system call, the
 * reentrant time functions and the GCC/Clang demangler. No function keeps state except the thread
 * identifier cached in each thread.
 */
#include "Platform/Logging/system.hpp"

#include <cxxabi.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace platform::logging::detail {

std::uint64_t current_thread_id() {
    // Cached per thread, so the system call runs once in each thread.
    thread_local const auto id = static_cast<std::uint64_t>(::syscall(SYS_gettid));
    return id;
}

int current_process_id() { return static_cast<int>(::getpid()); }

std::tm broken_down_time(std::time_t t, bool utc) {
    std::tm tm{};
    if (utc) {
        ::gmtime_r(&t, &tm);
    } else {
        ::localtime_r(&t, &tm);
    }
    return tm;
}

std::time_t local_time_to_epoch(std::tm tm) { return std::mktime(&tm); }

std::string type_name(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           &std::free);
    // The unique_ptr frees the demangler's buffer; when demangling fails, status is nonzero and
    // the mangled name is returned unchanged.
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::FILE* open_file(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace platform::logging::detail

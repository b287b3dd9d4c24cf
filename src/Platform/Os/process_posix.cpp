/*
 * Reads the POSIX identifiers of the calling thread and of this process.
 */
#include <sys/syscall.h>
#include <unistd.h>

#include "Platform/Os/process.hpp"

namespace platform::os {

std::uint64_t current_thread_id() {
    // Asked of the kernel only once in each thread, then kept in a thread_local.
    thread_local const auto id = static_cast<std::uint64_t>(::syscall(SYS_gettid));
    return id;
}

int current_process_id() { return static_cast<int>(::getpid()); }

}  // namespace platform::os

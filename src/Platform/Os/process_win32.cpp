/*
 * Reads the Windows identifiers of the calling thread and process, cast from the DWORDs the system
 * returns.
 */
#include "Platform/Os/process.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace platform::os {

std::uint64_t current_thread_id() { return static_cast<std::uint64_t>(::GetCurrentThreadId()); }

int current_process_id() { return static_cast<int>(::GetCurrentProcessId()); }

}  // namespace platform::os

#pragma once
// Who is running: the identifiers of the calling thread and of this process.
#include <cstdint>

namespace platform::os {

/// The operating system's identifier of the calling thread (small on both platforms, unlike
/// std::thread::id).
std::uint64_t current_thread_id();

/// The identifier of this process.
int current_process_id();

}  // namespace platform::os

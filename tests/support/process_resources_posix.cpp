/*
 * Counts this process's threads and open descriptors by listing /proc/self/task and /proc/self/fd;
 * without /proc it reports nothing.
 */
#include <filesystem>
#include <iterator>

#include "support/process_resources.hpp"

namespace test_support {

std::optional<ProcessResources> process_resources() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overload makes a missing or unreadable /proc give nullopt rather than throw.
    if (!fs::is_directory("/proc/self/task", ec)) return std::nullopt;
    const auto count = [](const char* dir) {
        return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    };
    return ProcessResources{count("/proc/self/task"), count("/proc/self/fd")};
}

}  // namespace test_support

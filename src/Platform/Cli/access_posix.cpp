#include <unistd.h>

#include "Platform/Cli/access.hpp"

namespace platform::cli {

// Any failure, including a missing path, gives false.
bool is_readable(const std::filesystem::path& path) { return ::access(path.c_str(), R_OK) == 0; }

}  // namespace platform::cli

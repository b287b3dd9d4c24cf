#include <io.h>

#include "Platform/Cli/access.hpp"

namespace platform::cli {

// Windows has no read bit to speak of: a path that exists and can be opened for
// attribute queries is readable for our purposes.
bool is_readable(const std::filesystem::path& path) { return ::_waccess(path.c_str(), 4) == 0; }

}  // namespace platform::cli

#include "Platform/Os/open_file.hpp"

namespace platform::os {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace platform::os

#include "Core/FileTools/replace_file.hpp"

namespace core::filetools {

// rename() replaces the name atomically; processes that hold the old file keep it.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
    std::filesystem::rename(from, to, ec);
}

}  // namespace core::filetools

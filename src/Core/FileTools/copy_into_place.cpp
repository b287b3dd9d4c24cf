/*
 * Recognizes and clears the hidden temporary files left by copies that were writing, and makes
 * random names for new ones.
 */
#include "Core/FileTools/copy_into_place.hpp"

#include <cstdint>
#include <random>
#include <string>
#include <system_error>

#include "Core/FileTools/path_text.hpp"

#include "fmt/format.h"

namespace core::filetools {

bool is_temp_name(std::string_view filename) {
    // At least one character must sit between the leading dot and the suffix, so ".kelo-partial"
    // alone is refused.
    return filename.size() > COPY_TEMP_SUFFIX.size() + 1 && filename.front() == '.' &&
           filename.ends_with(COPY_TEMP_SUFFIX);
}

std::size_t remove_temp_leftovers(const std::filesystem::path& dir) {
    std::size_t removed = 0;
    std::error_code ec;
    // Stops at the first iteration error; a failed removal only leaves that file.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        if (!is_temp_name(path_to_utf8(it->path().filename()))) continue;
        if (std::filesystem::is_directory(it->symlink_status(entry_ec))) continue;
        if (std::filesystem::remove(it->path(), entry_ec)) ++removed;
    }
    return removed;
}

namespace detail {

std::filesystem::path copy_temp_name() {
    std::random_device device;
    // Two draws are shifted and combined into 64 bits, printed as 16 zero-padded hex digits.
    const std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return fmt::format(".{:016x}{}", bits, COPY_TEMP_SUFFIX);
}

}  // namespace detail

}  // namespace core::filetools

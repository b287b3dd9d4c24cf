#include "Core/FileTools/copy_into_place.hpp"

#include <cstdint>
#include <random>
#include <string>

#include "fmt/format.h"

namespace core::filetools::detail {

std::filesystem::path copy_temp_name() {
    std::random_device device;
    const std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return fmt::format(".{:016x}{}", bits, COPY_TEMP_SUFFIX);
}

}  // namespace core::filetools::detail

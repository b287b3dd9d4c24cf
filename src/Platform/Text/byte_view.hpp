#pragma once
// Text seen as the bytes it is made of, for the interfaces that write or hash bytes.
#include <cstddef>
#include <span>
#include <string_view>

namespace platform {

inline std::span<const std::byte> byte_view(std::string_view text) {
    return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

}  // namespace platform

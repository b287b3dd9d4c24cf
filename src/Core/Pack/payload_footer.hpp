#pragma once
// The footer at the very end of a packed executable, which locates and seals its payload.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace core::pack {

/// Where the payload lies in the file and the 64-bit XXH3 digest (seed 0) of its bytes.
struct PayloadFooter {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t digest = 0;

    friend bool operator==(const PayloadFooter&, const PayloadFooter&) = default;
};

/// The footer's size: offset, size and digest as 64-bit little-endian numbers, then the magic.
inline constexpr std::size_t FOOTER_SIZE = 32;

/// The footer's bytes.
std::array<std::byte, FOOTER_SIZE> encode_footer(const PayloadFooter& footer);

/// The footer in the last FOOTER_SIZE bytes of a file, or nullopt when they do not end in the
/// magic. The values are not checked against the file here.
std::optional<PayloadFooter> decode_footer(std::span<const std::byte, FOOTER_SIZE> bytes);

/// Whether `footer` describes a file of `file_size` bytes as its writer lays it out: a
/// non-empty program, the payload right after it, the footer right after the payload.
bool footer_fits(const PayloadFooter& footer, std::uint64_t file_size);

}  // namespace core::pack

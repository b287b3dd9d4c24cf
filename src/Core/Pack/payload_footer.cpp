#include "Core/Pack/payload_footer.hpp"

#include <algorithm>
#include <string_view>

namespace core::pack {
namespace {

// Ends the file, so that a reader finds it by looking at the last bytes only; the digit is the
// layout's version.
constexpr std::string_view MAGIC = "KELOPAK2";
static_assert(MAGIC.size() == 8 && std::size_t{3} * 8 + MAGIC.size() == FOOTER_SIZE);

void put_u64(std::byte* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::byte>((value >> (8 * i)) & 0xff);
}

std::uint64_t get_u64(const std::byte* at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | std::to_integer<std::uint64_t>(at[i]);
    return value;
}

}  // namespace

std::array<std::byte, FOOTER_SIZE> encode_footer(const PayloadFooter& footer) {
    std::array<std::byte, FOOTER_SIZE> bytes{};
    put_u64(bytes.data(), footer.offset);
    put_u64(bytes.data() + 8, footer.size);
    put_u64(bytes.data() + 16, footer.digest);
    std::transform(MAGIC.begin(), MAGIC.end(), bytes.begin() + 24, [](char c) { return static_cast<std::byte>(c); });
    return bytes;
}

std::optional<PayloadFooter> decode_footer(std::span<const std::byte, FOOTER_SIZE> bytes) {
    if (!std::equal(MAGIC.begin(), MAGIC.end(), bytes.begin() + 24,
                    [](char c, std::byte b) { return static_cast<std::byte>(c) == b; }))
        return std::nullopt;
    return PayloadFooter{get_u64(bytes.data()), get_u64(bytes.data() + 8), get_u64(bytes.data() + 16)};
}

bool footer_fits(const PayloadFooter& footer, std::uint64_t file_size) {
    // Compared by subtraction, so that no sum of hostile values can wrap around.
    if (file_size < FOOTER_SIZE) return false;
    const std::uint64_t before_footer = file_size - FOOTER_SIZE;
    return footer.offset > 0 && footer.offset <= before_footer && footer.size == before_footer - footer.offset;
}

}  // namespace core::pack

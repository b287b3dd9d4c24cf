// The pull reader of JSON events against the full reader: whatever it takes, whole or read in
// pieces of any size, the full reader takes too, with the same value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "Platform/Json/json_reader.hpp"
#include "Platform/Json/pull_reader.hpp"
#include "Platform/Json/pull_test_support.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

std::optional<platform::Value> read_all(platform::json::PullReader& reader) {
    auto value = platform::json::testing::value_from_events(reader);
    if (value && reader.next() != platform::json::PullReader::Event::End) return std::nullopt;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the size of the pieces the input is read in.
    const std::size_t piece = data[0] % 16 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    platform::json::PullReader whole(text);
    const auto value = read_all(whole);
    std::size_t offset = 0;
    platform::json::PullReader pieces([&](char* buffer, std::size_t room) {
        const std::size_t n = std::min({room, piece, text.size() - offset});
        std::copy_n(text.data() + offset, n, buffer);
        offset += n;
        return n;
    });
    check(read_all(pieces) == value);
    if (!value) return 0;
    try {
        check(platform::json::parse(text) == *value);
    } catch (...) {
        check(false);  // taken by the pull reader, refused by the full one
    }
    return 0;
}

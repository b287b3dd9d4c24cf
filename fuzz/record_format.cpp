// Record formats from logging configurations ("%(asctime)s %(levelname)-8s %(message)s"):
// compiling any text either gives a format or a FormatError, and rendering a compiled one with
// fields of every kind never writes more than the widths allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Logging/percent_format.hpp"
#include "Platform/Value/value.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<platform::logging::PercentFormat> format;
    try {
        format.emplace(text);
    } catch (const platform::logging::FormatError&) {
        return 0;
    }
    // Every field a record has, as text, a whole number and a real number: a conversion of the
    // wrong kind is a FormatError, never more.
    const platform::Value values[] = {platform::Value("message text"), platform::Value(std::int64_t{-1234567}),
                                      platform::Value(3.25)};
    for (const platform::Value& value : values) {
        std::string rendered;
        try {
            rendered = format->is_named() ? format->render_fields([&](std::string_view) { return &value; })
                                          : format->render(std::span(&value, 1));
        } catch (const platform::logging::FormatError&) {
            continue;
        }
        // Each conversion adds at most the bound of padding or digits beyond its value's own text.
        check(rendered.size() <= text.size() * (platform::logging::MAX_FORMAT_WIDTH + 64));
    }
    return 0;
}

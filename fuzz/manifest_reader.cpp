// JSON text into the two manifest records: from_json fails only with its two documented errors,
// and a record it gives reads back the same from its own JSON text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Platform/Json/json_reader.hpp"
#include "kelomanager/manifest.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

template <class Manifest>
void read(std::string_view text) {
    try {
        const Manifest manifest = kelomanager::from_json<Manifest>(text);
        check(kelomanager::from_json<Manifest>(kelomanager::to_json(manifest)) == manifest);
    } catch (const platform::json::ParseError&) {
    } catch (const kelomanager::ManifestError&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    read<kelomanager::ArchiveManifest>(text);
    read<kelomanager::InstallerManifest>(text);
    return 0;
}

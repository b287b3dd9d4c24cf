// JSON text into the two manifest records: from_json fails only with its two documented errors,
// a record it gives reads back the same from its own JSON text, and the reader of the plain form
// gives a record only where the general reader (a tree of values) gives the same one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "Platform/Json/json_reader.hpp"
#include "Platform/Json/pull_reader.hpp"
#include "kelomanager/manifest_file.hpp"
#include "kelomanager/manifest_plain_reader.hpp"
#include "kelomanager/manifest_structure.hpp"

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

    platform::json::PullReader reader(text);
    const std::optional<Manifest> plain = kelomanager::read_plain_manifest<Manifest>(reader);
    if (!plain) return;
    try {
        check(kelomanager::structure<Manifest>(platform::json::parse(text)) == *plain);
    } catch (...) {
        check(false);  // the plain reader took what the general one refuses
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    read<kelomanager::ArchiveManifest>(text);
    read<kelomanager::InstallerManifest>(text);
    return 0;
}

#pragma once
// Manifests read straight from their JSON text into the records, without a tree of values.
#include <optional>
#include <string_view>

#include "Platform/Json/pull_reader.hpp"
#include "kelomanager/manifest.hpp"

namespace kelomanager {

/// Whether `text` is a manifest path in its plain form: the text form of the `RelPath` it
/// names ("/" between components, no "\", no empty, "." or ".." component, no drive, no root,
/// no control character), so that it needs no parsing.
bool is_plain_manifest_path(std::string_view text);

/// The manifest that `reader` holds, when the text holds exactly the record's keys at every
/// level with values of their plain JSON types, each key once, and every value is valid for
/// its record (paths, sizes, times, archive type). Nothing otherwise: the caller then reads the
/// text through `structure`, which names every problem. Reading stops at the first thing it
/// does not take. The result equals `structure` of the parsed text whenever there is one.
template <class Manifest>
std::optional<Manifest> read_plain_manifest(platform::json::PullReader& reader);

template <>
std::optional<ArchiveManifest> read_plain_manifest<ArchiveManifest>(platform::json::PullReader& reader);
template <>
std::optional<InstallerManifest> read_plain_manifest<InstallerManifest>(platform::json::PullReader& reader);

}  // namespace kelomanager

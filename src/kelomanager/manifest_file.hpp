#pragma once
// The manifests as JSON text and as files.
#include <filesystem>
#include <string>
#include <string_view>

#include "kelomanager/manifest.hpp"

namespace kelomanager {

/// The record's JSON text: four blanks per level, one member per line, pure ASCII (\u escapes),
/// no line break at the end.
std::string to_json(const ArchiveManifest& manifest);
std::string to_json(const InstallerManifest& manifest);
/// Parses and converts; throws platform::json::ParseError or ManifestError.
template <class Manifest>
Manifest from_json(std::string_view text);

/// Reads a manifest file; throws std::filesystem::filesystem_error when it cannot be read,
/// platform::json::ParseError or ManifestError when it does not hold the record, their
/// messages beginning "Invalid manifest file {path}: ".
template <class Manifest>
Manifest read_manifest_file(const std::filesystem::path& path);
/// Writes `to_json` of the record; throws std::filesystem::filesystem_error.
void write_manifest_file(const std::filesystem::path& path, const ArchiveManifest& manifest);
void write_manifest_file(const std::filesystem::path& path, const InstallerManifest& manifest);

extern template ArchiveManifest from_json<ArchiveManifest>(std::string_view);
extern template InstallerManifest from_json<InstallerManifest>(std::string_view);
extern template ArchiveManifest read_manifest_file<ArchiveManifest>(const std::filesystem::path&);
extern template InstallerManifest read_manifest_file<InstallerManifest>(const std::filesystem::path&);

}  // namespace kelomanager

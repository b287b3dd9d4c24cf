#pragma once
// Verified extraction of the Ostrel binaries that ship beside the manager.
#include <cstddef>
#include <filesystem>
#include <optional>

#include "kelomanager/manifest.hpp"

namespace kelomanager {

/// Most lines of a file list in messages.
inline constexpr std::size_t DISPLAY_LIMIT = 20;

/// The directory with "manifest.json" and the archive: the resource directory
/// ".kelomanager" and its subdirectory "_velkor".
std::filesystem::path ostrel_binaries_dir();

/// Brings the absolute directory `dest` up to date with the binaries of the manifest in
/// `source_dir` (default `ostrel_binaries_dir()`), informing of each step, and ends with
/// "Binaries already extracted." or "Binaries extracted successfully.". Throws core::UserError
/// listing the files that failed; other errors for a manifest or archive that cannot be read,
/// or an archive type without extractor.
void extract(const std::filesystem::path& dest, const std::optional<std::filesystem::path>& source_dir = std::nullopt);

/// Runs the extractor of `archive_type`: the number of files decompressed (tar.xz), or nothing
/// (7z). Throws std::invalid_argument for a type without extractor (null), ArchiveReadError
/// naming the archive and the reason when it is missing or not a regular file (a FIFO or a
/// device is never opened).
std::optional<std::size_t> extract_archive(const std::filesystem::path& archive_path,
                                           std::optional<ArchiveType> archive_type, const std::filesystem::path& dest,
                                           const ArchiveManifest& manifest);

}  // namespace kelomanager

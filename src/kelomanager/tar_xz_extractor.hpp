#pragma once
#include <cstddef>
#include <filesystem>

#include "kelomanager/manifest.hpp"

namespace kelomanager {

/// Brings `dest` up to date with the manifest's files from a tar archive compressed with xz:
/// checks every file, decompresses the missing and different ones in one pass over the
/// archive (each written under a temporary name, given the manifest's modification time and
/// renamed into place), checks them again. Returns the number of files decompressed (0 when
/// everything was up to date). Throws core::UserError listing the files that still differ;
/// kelomanager::ArchiveReadError when the archive cannot be opened.
std::size_t extract_tar_xz(const std::filesystem::path& archive_path, const std::filesystem::path& dest,
                           const ArchiveManifest& manifest);

}  // namespace kelomanager

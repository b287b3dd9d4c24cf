#pragma once
#include <filesystem>

#include "kelomanager/manifest.hpp"
#include "kelomanager/update_progress_callback.hpp"

namespace kelomanager {

/// Extracts every member of a 7z archive into `dest` with the archive's own modification times,
/// without comparing anything, while holding the destination's lock. `listener` hears of each
/// file written. Throws core::UserError listing the members that could not be written and,
/// when the archive is damaged, the files of `expected` that it did not give;
/// kelomanager::ArchiveReadError when the archive cannot be opened.
void extract_7z(const std::filesystem::path& archive_path, const std::filesystem::path& dest,
                const UpdateProgressCallback& listener, const FileInfos& expected = {});

/// The 7z extractor of the manifest: a bar over the manifest's total size, then `extract_7z`.
void extract_7z_with_progress(const std::filesystem::path& archive_path, const std::filesystem::path& dest,
                              const ArchiveManifest& manifest);

}  // namespace kelomanager

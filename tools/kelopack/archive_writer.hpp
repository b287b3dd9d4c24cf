#pragma once
// Writing the release archive: tar compressed with multi-block xz, or 7z.
#include <filesystem>
#include <string_view>
#include <vector>

#include "Core/FileTools/rel_path.hpp"
#include "xz_encoding_sink.hpp"

namespace kelopack {

enum class ArchiveFormat { TarXz, SevenZip };

/// "tar.xz" or "7z"; throws std::invalid_argument for any other name.
ArchiveFormat parse_archive_format(std::string_view name);

/// Writes the regular files `files` (relative to `source_dir`, member names with "/") in that
/// order into a new archive `output`. Members carry the file's permission class (0755 when the
/// owner may execute it, else 0644), its modification time in whole seconds, and owner 0.
/// Throws std::runtime_error or std::system_error; a partly written archive is removed.
void write_archive(const std::filesystem::path& source_dir, const std::vector<core::filetools::RelPath>& files,
                   const std::filesystem::path& output, ArchiveFormat format, const XzOptions& xz = {});

}  // namespace kelopack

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
/// A tar.xz archive is one xz stream whose blocks begin where members begin (a member of at
/// least `xz.block_size` bytes in blocks of its own, of `xz.large_block_size`, smaller ones
/// together in blocks of about `xz.block_size`); when `files` are in member order (kelomanager::member_order_less), its
/// member index is written beside it (kelomanager::block_index_path), and an index of that name is removed otherwise.
/// Throws std::runtime_error or std::system_error; a partly written archive and its index are removed.
void write_archive(const std::filesystem::path& source_dir, const std::vector<core::filetools::RelPath>& files,
                   const std::filesystem::path& output, ArchiveFormat format, const XzOptions& xz = {});

}  // namespace kelopack

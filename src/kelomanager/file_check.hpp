#pragma once
// Which manifest entries are missing or different under a directory.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "Core/FileTools/dir_handle.hpp"
#include "kelomanager/file_info.hpp"

namespace kelomanager {

/// Threads that check existing files, whatever the number of cores: files not in the page cache
/// are read fastest with several reads waiting on the storage at once, more than a machine of
/// few cores has cores; beyond this many, reading gains nothing, and every thread holds a read
/// buffer of its own.
inline constexpr std::size_t MAX_CHECKING_THREADS = 8;

/// The threads that check `entries` files: MAX_CHECKING_THREADS, at most one per file, at least
/// one.
std::size_t checking_thread_count(std::size_t entries);

/// Calls `bad` for each entry of `infos`, in map order, whose file under `root` is missing,
/// not a regular file (a directory, a symbolic link, a FIFO, a device, or below a symbolic
/// link), of another size, or of another digest. Only regular files are opened. Sizes are compared before any hashing;
/// modification times are not compared. Shows "Checking existing files..." and a transient "Getting file info..." bar.
void files_to_be_decompressed(const FileInfos& infos, const std::filesystem::path& root,
                              const std::function<void(const FileInfos::Entry&)>& bad);

/// The bad entries as an ordered map. `written`, when given, holds for each entry of `infos`
/// by position the fingerprint of the identity of the file this run wrote for it after
/// checking its size and digest itself (`core::filetools::fingerprint`; 0: none): such a file
/// is good when its name still shows that identity and its size is the entry's, without
/// reading it again. Every other entry is checked in full.
FileInfos files_to_be_decompressed(const FileInfos& infos, const std::filesystem::path& root,
                                   std::span<const std::uint64_t> written = {});

/// The positions in `infos` of its bad entries, in map order, as files_to_be_decompressed finds
/// them (with its message and progress bar).
std::vector<std::size_t> bad_positions(const FileInfos& infos, const std::filesystem::path& root,
                                       std::span<const std::uint64_t> written = {});

}  // namespace kelomanager

#pragma once
// The blocks of an indexed tar.xz archive that hold the members a run writes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kelomanager/xz_layout.hpp"

namespace kelomanager {

/// The xz blocks to decode for some members, and what the index could not place.
struct BlockSelection {
    /// The xz data of the chosen blocks (xz_stream_of_blocks); empty when `whole_archive`.
    std::vector<XzPiece> pieces;
    /// Every block holds a wanted member: the archive itself is the data to decode.
    bool whole_archive = false;
    /// Names that come before the archive's first member in member order: in no block.
    std::vector<std::string> unplaced;
    std::size_t blocks = 0;
    std::size_t chosen_blocks = 0;
    std::uint64_t uncompressed_size = 0;
    std::uint64_t chosen_uncompressed_size = 0;
    /// Bytes of the archive file the chosen blocks take, of `archive_size` in all.
    std::uint64_t chosen_file_size = 0;
    std::uint64_t archive_size = 0;
};

/// The blocks of `archive` that hold the members `names`, by its member index
/// (block_index_path): nothing when there is no index file. Throws BlockIndexError when there
/// is one that cannot be used, with the reason: it cannot be read or is not well formed; it
/// was made for another archive (size, digest or number of blocks differ); it names a member
/// where no tar header can begin; or the archive's xz layout cannot be read.
std::optional<BlockSelection> select_blocks(const std::filesystem::path& archive,
                                            const std::vector<std::string>& names);

}  // namespace kelomanager

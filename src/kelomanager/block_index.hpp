#pragma once
// The member index beside a tar archive compressed with xz ("Ostrel.tar.xz.idx"): which member
// begins each xz block, so that a reader can decode only the blocks holding the members it
// wants. The blocks' places are in the xz file's own index; this file adds the members.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelomanager {

/// The index file does not have the form below. The message names the line.
class BlockIndexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Largest index file read: far above the index of a million blocks.
inline constexpr std::uint64_t MAX_BLOCK_INDEX_FILE_SIZE = 64ull << 20;
/// Most blocks an index may list.
inline constexpr std::size_t MAX_INDEXED_BLOCKS = 1 << 20;
/// Longest member name an index may hold, in bytes.
inline constexpr std::size_t MAX_INDEXED_NAME = 4096;

/// The order of members in an indexed archive: by "/"-separated components, each compared
/// byte by byte ("a/b" before "a-b", as "a" comes before "a-b"). True when `a` comes first.
bool member_order_less(std::string_view a, std::string_view b);

/// The index of one archive. Text form, UTF-8, every line ending in LF:
///
///     kelo-block-index 1
///     archive-size 41287680
///     archive-digest 0123456789abcdef
///     blocks 3
///     member bin/tool
///     continued
///     member lib/libx.so
///
/// One line per xz block of the archive, in file order: "member NAME" when the header of the
/// member NAME begins at the block's first decompressed byte, "continued" when the block goes on
/// with data of a member begun before it. The first block begins with a member; the named
/// members are in member order, each after the one before, and so are all members of the
/// archive, so that a member lies in the blocks from the last one named before or at it up to
/// the next block that names one. The digest is `xz_fingerprint` of the archive, so that an
/// index is only used for the archive it was made for.
struct BlockIndex {
    std::uint64_t archive_size = 0;
    std::string archive_digest;
    /// Per block: the member beginning there, or nothing for a continued block.
    std::vector<std::optional<std::string>> first_members;

    friend bool operator==(const BlockIndex&, const BlockIndex&) = default;
};

/// Finds the blocks of members in an index, which must outlive it.
class BlockLookup {
public:
    explicit BlockLookup(const BlockIndex& index);
    /// The blocks that hold the member `name` as [first, end), by the index alone (the member
    /// may still be missing from them); nothing when `name` comes before the first member.
    std::optional<std::pair<std::size_t, std::size_t>> blocks_of(std::string_view name) const;

private:
    const BlockIndex& index_;
    std::vector<std::size_t> named_;  // the blocks that name a member, ascending
};

/// The path of the index beside `archive`: its name with ".idx" added.
std::filesystem::path block_index_path(const std::filesystem::path& archive);

/// The text form. Throws BlockIndexError for an index that parse_block_index would refuse (so
/// that no file is written that no reader takes).
std::string to_text(const BlockIndex& index);

/// Reads the text form and checks all of it: the exact header and keys in their order, numbers
/// without sign or leading zeros, a digest of 16 lowercase hexadecimal digits, exactly as many
/// block lines as announced (at most MAX_INDEXED_BLOCKS), names of valid UTF-8 without control
/// characters, at most MAX_INDEXED_NAME bytes, in strictly increasing member order, a first
/// block that names a member, LF line ends, nothing after the last line. Throws BlockIndexError.
BlockIndex parse_block_index(std::string_view text);

/// Reads the file `path` (at most MAX_BLOCK_INDEX_FILE_SIZE bytes). Throws BlockIndexError, or
/// std::filesystem::filesystem_error when it cannot be read (missing included).
BlockIndex read_block_index_file(const std::filesystem::path& path);

/// Writes the text form to `path`; throws std::filesystem::filesystem_error or BlockIndexError.
void write_block_index_file(const std::filesystem::path& path, const BlockIndex& index);

}  // namespace kelomanager

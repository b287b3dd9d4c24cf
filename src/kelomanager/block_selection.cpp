/*
 * Decides which xz blocks of an indexed tar.xz archive must be decoded to reach a set of member
 * names. select_blocks looks for the index file beside the archive and reads it. It then reads the
 * archive's size, xz layout and fingerprint through one handle and checks the index against all of
 * them before it selects anything. Any read failure or mismatch becomes a BlockIndexError. Each
 * name's block range marks flags, and the marked blocks are summed and, unless all or none are
 * marked, cut out as xz pieces.
 */
#include "kelomanager/block_selection.hpp"

#include <system_error>

#include "Core/FileTools/path_text.hpp"
#include "Core/FileTools/raw_file.hpp"
#include "kelomanager/block_index.hpp"

namespace kelomanager {
namespace fs = std::filesystem;

namespace {

// Tar headers start only on 512-byte record boundaries, so a block that begins a member must start
// at an uncompressed offset that is a multiple of this.
constexpr std::uint64_t TAR_RECORD = 512;

// Only filesystem errors are rewrapped with the path and the system message; any other exception
// from the reader passes through unchanged.
BlockIndex read_index(const fs::path& path) {
    try {
        return read_block_index_file(path);
    } catch (const fs::filesystem_error& e) {
        throw BlockIndexError("Cannot read the block index " + core::filetools::path_to_utf8(path) + ": " +
                              e.code().message());
    }
}

// The index must describe this very archive: anything else is the index of another one.
void expect_index_of(const BlockIndex& index, const XzLayout& layout, const std::string& fingerprint) {
    // The lambda always throws, so each check after a call to it is reached only when the previous
    // condition was false.
    const auto other = [](const std::string& what) {
        throw BlockIndexError("The block index was made for another archive: " + what);
    };
    if (index.archive_size != layout.file_size)
        other("it lists " + std::to_string(index.archive_size) + " bytes, the archive has " +
              std::to_string(layout.file_size));
    // Checked before the loop, so first_members[i] is in range for every block index used below.
    if (index.first_members.size() != layout.blocks.size())
        other("it lists " + std::to_string(index.first_members.size()) + " blocks, the archive has " +
              std::to_string(layout.blocks.size()));
    if (index.archive_digest != fingerprint) other("digest " + index.archive_digest + ", the archive's " + fingerprint);
    // Example: a member-starting block at uncompressed offset 1024 passes (1024 % 512 == 0); one
    // at 1000 leaves 488 and throws, reported with the 1-based block number.
    for (std::size_t i = 0; i < layout.blocks.size(); ++i)
        if (index.first_members[i] && layout.blocks[i].uncompressed_offset % TAR_RECORD != 0)
            throw BlockIndexError("The block index names a member at block " + std::to_string(i + 1) +
                                  ", where no tar header can begin");
}

}  // namespace

std::optional<BlockSelection> select_blocks(const fs::path& archive, const std::vector<std::string>& names) {
    const fs::path index_path = block_index_path(archive);
    std::error_code ec;
    // symlink_status makes a dangling link count as an index that is present, so read_index then
    // reports it. An error while querying the status gives an unknown status, for which exists()
    // is false, so that case also yields nullopt.
    if (!fs::exists(fs::symlink_status(index_path, ec))) return std::nullopt;
    const BlockIndex index = read_index(index_path);

    XzLayout layout;
    std::string fingerprint;
    try {
        core::filetools::RawFile file(archive);
        const auto size = file.regular_file_size();
        if (!size) throw BlockIndexError("The archive is not a regular file");
        // The sizes differ for most other archives: then nothing more is read.
        if (*size != index.archive_size)
            throw BlockIndexError("The block index was made for another archive: it lists " +
                                  std::to_string(index.archive_size) + " bytes, the archive has " +
                                  std::to_string(*size));
        // The layout is read only after the sizes match.
        layout = read_xz_layout(file, *size);
        fingerprint = xz_fingerprint(file, layout);
    } catch (const XzLayoutError& e) {
        // The layout error's message is kept word for word; only the exception type changes.
        throw BlockIndexError(e.what());
    } catch (const fs::filesystem_error& e) {
        throw BlockIndexError("Cannot read the archive's xz layout: " + e.code().message());
    }
    expect_index_of(index, layout, fingerprint);

    BlockSelection selection;
    selection.blocks = layout.blocks.size();
    selection.uncompressed_size = layout.uncompressed_size;
    selection.archive_size = layout.file_size;
    // One flag per block, so a block shared by several names or by overlapping ranges is counted
    // once in the sums below.
    std::vector<bool> chosen(layout.blocks.size(), false);
    const BlockLookup lookup(index);
    for (const std::string& name : names) {
        // The range is half-open [first, second); an empty result files the name under unplaced
        // instead of failing.
        const auto blocks = lookup.blocks_of(name);
        if (!blocks) {
            selection.unplaced.push_back(name);
            continue;
        }
        // Example: a range (2, 5) marks blocks 2, 3 and 4.
        for (std::size_t b = blocks->first; b < blocks->second; ++b) chosen[b] = true;
    }
    std::vector<std::size_t> numbers;
    // Walking the flags from 0 leaves numbers in ascending block order.
    for (std::size_t b = 0; b < chosen.size(); ++b) {
        if (!chosen[b]) continue;
        numbers.push_back(b);
        selection.chosen_uncompressed_size += layout.blocks[b].uncompressed_size;
        selection.chosen_file_size += layout.blocks[b].total_size;
    }
    selection.chosen_blocks = numbers.size();
    // A layout with no blocks also counts as whole_archive, with zero blocks chosen.
    selection.whole_archive = numbers.size() == layout.blocks.size();
    // Pieces are built only for a proper, non-empty subset; when every block is chosen, or none,
    // pieces stays empty.
    if (!selection.whole_archive && !numbers.empty()) selection.pieces = xz_stream_of_blocks(layout, numbers);
    return selection;
}

}  // namespace kelomanager

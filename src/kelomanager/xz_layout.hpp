#pragma once
// Where the blocks of an xz file lie, as the file's own index records them, and xz streams made
// of some of those blocks.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace core::filetools {
class RawFile;
}

namespace kelomanager {

/// The xz file's structure cannot be read (not xz, truncated, damaged index or footer).
class XzLayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One block of an xz file.
struct XzBlock {
    std::uint32_t stream = 0;               ///< the stream holding it, counted from 0
    std::uint64_t file_offset = 0;          ///< where its header begins in the file
    std::uint64_t total_size = 0;           ///< header, data, padding and check: the next block follows
    std::uint64_t unpadded_size = 0;        ///< total size without the padding, as the index records it
    std::uint64_t uncompressed_offset = 0;  ///< where its data begins in the decompressed file
    std::uint64_t uncompressed_size = 0;
};

/// The blocks of an xz file in file order, with the integrity check of each stream.
struct XzLayout {
    std::uint64_t file_size = 0;
    std::uint64_t uncompressed_size = 0;
    /// liblzma's check ID of each stream (LZMA_CHECK_CRC32 = 1, LZMA_CHECK_CRC64 = 4, ...).
    std::vector<std::uint32_t> stream_checks;
    std::vector<XzBlock> blocks;
};

/// Reads the layout from the stream footers and indexes at the end of each stream (a few
/// reads, never the blocks' data). Throws XzLayoutError when the file is not a complete xz
/// file, std::filesystem::filesystem_error when it cannot be read.
XzLayout read_xz_layout(core::filetools::RawFile& file, std::uint64_t file_size);
XzLayout read_xz_layout(const std::filesystem::path& path);

/// A digest that tells this xz file from another: XXH64 (16 lowercase hexadecimal digits) of
/// the file's size, its layout, and every block's check (the CRC64 or other check of the
/// block's decompressed data that ends each block), so that a change of any decompressed byte
/// changes it. Reads only the checks. Throws like read_xz_layout.
std::string xz_fingerprint(core::filetools::RawFile& file, const XzLayout& layout);

/// A piece of an xz stream made from a file: `length` bytes of the file from `offset`.
struct FileRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    friend bool operator==(const FileRange&, const FileRange&) = default;
};
/// A piece of an xz stream: bytes of the file, or bytes made here (headers, indexes, footers).
using XzPiece = std::variant<FileRange, std::string>;

/// An xz file (one stream for each stream of the original that holds chosen blocks) of the
/// blocks `chosen` (numbers into `layout.blocks`, ascending, no repeats): their bytes taken
/// from the file as they are, with stream headers, indexes and footers made to match. It
/// decompresses to the chosen blocks' data, one after the other, and every block's check is
/// verified as in the original; no blocks give no pieces. Throws std::invalid_argument for numbers that are not
/// ascending, std::out_of_range for a number past the last block.
std::vector<XzPiece> xz_stream_of_blocks(const XzLayout& layout, const std::vector<std::size_t>& chosen);

}  // namespace kelomanager

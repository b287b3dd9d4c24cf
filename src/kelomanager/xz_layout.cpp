/*
 * Reads an xz file's block layout from its stream footers and indexes with liblzma's file-info
 * decoder. It digests that layout together with every block's stored check, and it assembles new
 * xz streams from chosen blocks. decode_file_info drives the decoder over a RawFile and follows
 * its seek requests. read_xz_layout walks the resulting index twice, streams first and then
 * blocks, so that each block's stream number can index stream_checks. xz_fingerprint and
 * xz_stream_of_blocks both take that layout and rely on its blocks being in file order with valid
 * stream numbers.
 */
#include "kelomanager/xz_layout.hpp"

#include <lzma.h>

#include <array>
#include <memory>
#include <span>

#include "Core/FileTools/raw_file.hpp"
#include "Core/digest.hpp"

namespace kelomanager {
namespace {

// Far above what the index of any real archive needs (about 16 bytes a block), and a bound on
// what a crafted index can make liblzma allocate.
constexpr std::uint64_t INDEX_MEMORY_LIMIT = 64ull << 20;

// Deleter that hands the index back to liblzma with its default allocator, so IndexPtr frees it on
// every exit path.
struct IndexEnd {
    void operator()(lzma_index* index) const { lzma_index_end(index, nullptr); }
};
using IndexPtr = std::unique_ptr<lzma_index, IndexEnd>;

struct StreamEnd {
    void operator()(lzma_stream* s) const { lzma_end(s); }
};

// Maps the liblzma statuses the layout readers can meet to short reasons; any other status is
// shown by its numeric value.
std::string layout_message(lzma_ret ret) {
    switch (ret) {
        case LZMA_FORMAT_ERROR: return "not an xz file";
        case LZMA_OPTIONS_ERROR: return "unsupported xz options";
        case LZMA_DATA_ERROR: return "the xz index or footer is damaged";
        case LZMA_BUF_ERROR: return "the xz file ends too early";
        case LZMA_MEMLIMIT_ERROR: return "the xz index is too large";
        case LZMA_MEM_ERROR: return "out of memory";
        default: return "liblzma error " + std::to_string(static_cast<int>(ret));
    }
}

IndexPtr decode_file_info(core::filetools::RawFile& file, std::uint64_t file_size) {
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_index* raw = nullptr;
    // The decoder reads from the end of the file backwards, so it needs the total size up front,
    // and the memory limit caps what the decoded indexes may take. Once the decoder ends, raw
    // holds the combined index of every stream.
    const lzma_ret init = lzma_file_info_decoder(&stream, &raw, INDEX_MEMORY_LIMIT, file_size);
    if (init != LZMA_OK) throw XzLayoutError("Cannot read the xz layout: " + layout_message(init));
    // Made only after a successful init, so that lzma_end runs on every later exit, thrown or
    // returned.
    const std::unique_ptr<lzma_stream, StreamEnd> guard(&stream);
    std::array<std::uint8_t, 1 << 14> buffer{};
    std::uint64_t position = 0;
    for (;;) {
        // Refills only when the decoder has consumed everything. A seek sets avail_in to 0, so the
        // next read starts at the requested offset.
        if (stream.avail_in == 0) {
            const std::size_t n = file.read_at(position, std::as_writable_bytes(std::span(buffer)));
            position += n;
            stream.next_in = buffer.data();
            stream.avail_in = n;
            // The decoder knows the file's size and asks for no byte past it: a file that
            // shrank meanwhile has no complete layout.
            if (n == 0) throw XzLayoutError("Cannot read the xz layout: " + layout_message(LZMA_BUF_ERROR));
        }
        const lzma_ret ret = lzma_code(&stream, LZMA_RUN);
        if (ret == LZMA_STREAM_END) return IndexPtr(raw);
        // The decoder jumps to earlier footers and indexes rather than reading the file through,
        // so the bytes still buffered belong to the old position and are dropped.
        if (ret == LZMA_SEEK_NEEDED) {
            position = stream.seek_pos;
            stream.avail_in = 0;
            continue;
        }
        if (ret != LZMA_OK) throw XzLayoutError("Cannot read the xz layout: " + layout_message(ret));
    }
}

// Feeds n as eight bytes, lowest first, so the digest does not depend on the host byte order:
// 0x0102 becomes 02 01 followed by six zero bytes.
void put_number(core::Digest& digest, std::uint64_t n) {
    std::array<std::byte, 8> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>(n >> (8 * i));
    digest.update(bytes);
}

}  // namespace

XzLayout read_xz_layout(core::filetools::RawFile& file, std::uint64_t file_size) {
    const IndexPtr index = decode_file_info(file, file_size);
    XzLayout layout;
    layout.file_size = file_size;
    layout.uncompressed_size = lzma_index_uncompressed_size(index.get());
    lzma_index_iter iter;
    lzma_index_iter_init(&iter, index.get());
    // lzma_index_iter_next returns true when nothing is left. The stream pass comes first so that
    // stream_checks is complete before any block refers to it.
    while (!lzma_index_iter_next(&iter, LZMA_INDEX_ITER_STREAM)) {
        if (!iter.stream.flags) throw XzLayoutError("Cannot read the xz layout: a stream without flags");
        layout.stream_checks.push_back(static_cast<std::uint32_t>(iter.stream.flags->check));
    }
    lzma_index_iter_rewind(&iter);
    while (!lzma_index_iter_next(&iter, LZMA_INDEX_ITER_BLOCK)) {
        XzBlock block;
        // liblzma numbers streams from 1; the layout counts from 0, so the number indexes
        // stream_checks directly.
        block.stream = static_cast<std::uint32_t>(iter.stream.number - 1);
        block.file_offset = iter.block.compressed_file_offset;
        block.total_size = iter.block.total_size;
        block.unpadded_size = iter.block.unpadded_size;
        block.uncompressed_offset = iter.block.uncompressed_file_offset;
        block.uncompressed_size = iter.block.uncompressed_size;
        layout.blocks.push_back(block);
    }
    return layout;
}

XzLayout read_xz_layout(const std::filesystem::path& path) {
    core::filetools::RawFile file(path);
    const auto size = file.regular_file_size();
    if (!size) throw XzLayoutError("Cannot read the xz layout: not a regular file");
    return read_xz_layout(file, *size);
}

std::string xz_fingerprint(core::filetools::RawFile& file, const XzLayout& layout) {
    const auto digest = core::new_digest("xxh64");
    put_number(*digest, layout.file_size);
    // Each list is preceded by its length, so the boundary between the stream checks and the block
    // fields is fixed in the digested bytes.
    put_number(*digest, layout.stream_checks.size());
    for (const std::uint32_t check : layout.stream_checks) put_number(*digest, check);
    put_number(*digest, layout.blocks.size());
    std::array<std::byte, LZMA_CHECK_SIZE_MAX> check_bytes{};
    for (const XzBlock& block : layout.blocks) {
        put_number(*digest, block.file_offset);
        put_number(*digest, block.unpadded_size);
        put_number(*digest, block.uncompressed_size);
        // The check closes the block's unpadded part; liblzma has already checked that it fits.
        const std::uint32_t size = lzma_check_size(static_cast<lzma_check>(layout.stream_checks.at(block.stream)));
        // A stream without a check has a check size of 0, so there is nothing to read for its
        // blocks.
        if (size == 0) continue;
        const std::span<std::byte> check(check_bytes.data(), size);
        // The check occupies the last size bytes of the unpadded part: the 8-byte CRC64 check of a
        // block at offset 12 with unpadded size 1000 is read from offsets 1004 to 1011.
        if (file.read_at(block.file_offset + block.unpadded_size - size, check) != size)
            throw XzLayoutError("Cannot read the xz layout: the xz file ends too early");
        digest->update(check);
    }
    return digest->hexdigest();
}

std::vector<XzPiece> xz_stream_of_blocks(const XzLayout& layout, const std::vector<std::size_t>& chosen) {
    std::vector<XzPiece> pieces;
    std::size_t i = 0;
    while (i < chosen.size()) {
        // Each pass of the outer loop makes one output stream from the run of chosen blocks that
        // share a stream in the layout, with that stream's check type in its header.
        const std::uint32_t stream = layout.blocks.at(chosen[i]).stream;
        lzma_stream_flags flags{};
        flags.version = 0;
        flags.check = static_cast<lzma_check>(layout.stream_checks.at(stream));
        std::string header(LZMA_STREAM_HEADER_SIZE, '\0');
        if (lzma_stream_header_encode(&flags, reinterpret_cast<std::uint8_t*>(header.data())) != LZMA_OK)
            throw std::invalid_argument("Cannot make an xz stream header");
        pieces.emplace_back(std::move(header));

        // A fresh index for each output stream records only the blocks copied into it, so its
        // sizes match the concatenated block bytes.
        const IndexPtr index(lzma_index_init(nullptr));
        if (!index) throw std::bad_alloc();
        for (; i < chosen.size() && layout.blocks.at(chosen[i]).stream == stream; ++i) {
            // i counts across all runs, so ordering is checked between runs too. An out-of-range
            // number is caught first by blocks.at, before this test.
            if (i > 0 && chosen[i] <= chosen[i - 1]) throw std::invalid_argument("Blocks must be ascending");
            const XzBlock& block = layout.blocks[chosen[i]];
            // Neighbours in the file are one piece.
            auto* last = pieces.empty() ? nullptr : std::get_if<FileRange>(&pieces.back());
            if (last && last->offset + last->length == block.file_offset)
                last->length += block.total_size;
            else
                pieces.emplace_back(FileRange{block.file_offset, block.total_size});
            if (lzma_index_append(index.get(), nullptr, block.unpadded_size, block.uncompressed_size) != LZMA_OK)
                throw std::invalid_argument("Cannot index the xz block " + std::to_string(chosen[i]));
        }
        std::string index_bytes(lzma_index_size(index.get()), '\0');
        std::size_t written = 0;
        if (lzma_index_buffer_encode(index.get(), reinterpret_cast<std::uint8_t*>(index_bytes.data()), &written,
                                     index_bytes.size()) != LZMA_OK)
            throw std::invalid_argument("Cannot make an xz index");
        // The footer must record the encoded index size, so it is encoded only once the index is
        // known, and it is placed after the index.
        flags.backward_size = index_bytes.size();
        std::string footer(LZMA_STREAM_HEADER_SIZE, '\0');
        if (lzma_stream_footer_encode(&flags, reinterpret_cast<std::uint8_t*>(footer.data())) != LZMA_OK)
            throw std::invalid_argument("Cannot make an xz stream footer");
        pieces.emplace_back(std::move(index_bytes));
        pieces.emplace_back(std::move(footer));
    }
    return pieces;
}

}  // namespace kelomanager

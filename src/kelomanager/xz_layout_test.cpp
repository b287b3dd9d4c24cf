/*
 * Tests the xz layout against files compressed with a fixed block size. It checks the recorded
 * block positions and sizes, and streams assembled from chosen blocks and decoded back. It also
 * checks a fingerprint that tells apart files with identical layouts, and rejects files whose
 * structure is incomplete or damaged. The data is deterministic, so block counts and sizes are the
 * same on every run.
 */
#include "kelomanager/xz_layout.hpp"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "Core/FileTools/raw_file.hpp"
#include "kelomanager/archive_test_support.hpp"
#include "kelomanager/xz_decoding_source.hpp"

namespace kelomanager {
namespace {

using testing::TempDir;
// Uncompressed size of each block the compressor writes, so data of k times BLOCK bytes gives k
// blocks.
constexpr std::uint64_t BLOCK = 64 << 10;

// A linear congruential sequence drawn from the seed picks the text, giving compressible lines
// that differ between seeds; resize cuts the last line so the result is exactly size bytes.
std::string text_data(std::size_t size, std::uint32_t seed) {
    std::string data;
    std::uint32_t x = seed;
    while (data.size() < size) {
        x = x * 1103515245 + 12345;
        data += "entry " + std::to_string(x % 5000) + (x % 3 ? " alpha\n" : " beta gamma\n");
    }
    data.resize(size);
    return data;
}

// The fixed seed 7 gives the same incompressible bytes on every run.
std::string random_data(std::size_t size) {
    std::mt19937 random(7);
    std::string data(size, '\0');
    for (auto& c : data) c = static_cast<char>(random());
    return data;
}

// Collects the decoded output until the source returns an empty chunk.
std::string decode(const std::filesystem::path& path, std::vector<XzPiece> pieces) {
    XzDecodingSource source(path, std::move(pieces));
    std::string out;
    for (auto chunk = source.next(); !chunk.empty(); chunk = source.next())
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return out;
}

// Two concatenated streams of several blocks each: the layout places every block, and any
// ascending choice of blocks, within a stream or across both, decodes to exactly their data.
TEST(XzLayout, BlocksOfTwoStreamsAndStreamsMadeOfSomeOfThem) {
    const TempDir dir;
    // The first stream has five full blocks plus one of 1000 bytes and the second has three,
    // giving the nine blocks checked below, with blocks 0 to 5 in stream 0.
    const std::string first = text_data(5 * BLOCK + 1000, 1), second = text_data(3 * BLOCK, 2);
    const std::string file = testing::xz_compress(first, BLOCK) + testing::xz_compress(second, BLOCK);
    testing::write_text(dir / "two.xz", file);

    const XzLayout layout = read_xz_layout(dir / "two.xz");
    EXPECT_EQ(layout.file_size, file.size());
    EXPECT_EQ(layout.uncompressed_size, first.size() + second.size());
    EXPECT_EQ(layout.stream_checks, (std::vector<std::uint32_t>{4, 4})) << "CRC64 in both";
    ASSERT_EQ(layout.blocks.size(), 9u);
    const std::string all = first + second;
    std::uint64_t uncompressed = 0;
    for (std::size_t i = 0; i < layout.blocks.size(); ++i) {
        const XzBlock& b = layout.blocks[i];
        EXPECT_EQ(b.stream, i < 6 ? 0u : 1u) << i;
        EXPECT_EQ(b.uncompressed_offset, uncompressed) << i;
        uncompressed += b.uncompressed_size;
        // Only blocks of the same stream are contiguous: the first stream's index and footer and
        // the second stream's header lie between blocks 5 and 6.
        if (i + 1 < layout.blocks.size() && layout.blocks[i + 1].stream == b.stream) {
            EXPECT_EQ(b.file_offset + b.total_size, layout.blocks[i + 1].file_offset) << i;
        }
        EXPECT_LE(b.unpadded_size, b.total_size);
        // Block padding brings the size to a multiple of 4, so it adds at most three bytes.
        EXPECT_GE(b.unpadded_size + 3, b.total_size) << "padding to a multiple of 4";
    }

    // The choice {5, 6} spans both streams and so yields two output streams; the last choice
    // rebuilds the whole file's data.
    for (const std::vector<std::size_t>& chosen : std::vector<std::vector<std::size_t>>{
             {0}, {8}, {1, 3}, {2, 3, 4}, {5, 6}, {0, 4, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8}}) {
        std::string expected;
        for (const std::size_t i : chosen)
            expected += all.substr(layout.blocks[i].uncompressed_offset, layout.blocks[i].uncompressed_size);
        EXPECT_TRUE(decode(dir / "two.xz", xz_stream_of_blocks(layout, chosen)) == expected)
            << ::testing::PrintToString(chosen);
    }
    EXPECT_TRUE(xz_stream_of_blocks(layout, {}).empty());
    EXPECT_EQ(xz_stream_of_blocks(layout, {2, 3}).size(), 4u) << "header, one range for neighbours, index, footer";
    EXPECT_THROW(xz_stream_of_blocks(layout, {3, 2}), std::invalid_argument);
    EXPECT_THROW(xz_stream_of_blocks(layout, {1, 1}), std::invalid_argument);
    // Blocks are numbered 0 to 8, so 9 goes past the end.
    EXPECT_THROW(xz_stream_of_blocks(layout, {9}), std::out_of_range);
}

// Incompressible data takes the same room whatever its bytes, so two files that differ in one
// byte have the same layout: the blocks' checks tell them apart.
TEST(XzLayout, FingerprintTellsFilesOfTheSameLayoutApart) {
    const TempDir dir;
    const std::string data = random_data(3 * BLOCK);
    std::string changed = data;
    // Offset BLOCK + 5 falls inside the second block, so only that block's data and check change.
    changed[BLOCK + 5] = static_cast<char>(changed[BLOCK + 5] ^ 1);
    testing::write_text(dir / "a.xz", testing::xz_compress(data, BLOCK));
    testing::write_text(dir / "b.xz", testing::xz_compress(changed, BLOCK));

    core::filetools::RawFile a(dir / "a.xz"), b(dir / "b.xz");
    const XzLayout layout_a = read_xz_layout(a, *a.regular_file_size());
    const XzLayout layout_b = read_xz_layout(b, *b.regular_file_size());
    ASSERT_EQ(layout_a.blocks.size(), 3u);
    ASSERT_EQ(layout_a.file_size, layout_b.file_size);
    // The layouts are first shown to match, so the difference in fingerprints below can come only
    // from the blocks' checks.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(layout_a.blocks[i].file_offset, layout_b.blocks[i].file_offset);
        EXPECT_EQ(layout_a.blocks[i].unpadded_size, layout_b.blocks[i].unpadded_size);
    }
    const std::string fingerprint = xz_fingerprint(a, layout_a);
    EXPECT_EQ(fingerprint.size(), 16u);
    EXPECT_EQ(fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos) << fingerprint;
    EXPECT_EQ(xz_fingerprint(a, layout_a), fingerprint) << "the same file, the same digest";
    EXPECT_NE(xz_fingerprint(b, layout_b), fingerprint);
}

TEST(XzLayout, IncompleteFilesHaveNoLayout) {
    const TempDir dir;
    const std::string good = testing::xz_compress(text_data(3 * BLOCK, 3), BLOCK);
    std::string flipped_index = good;
    // The footer is the last 12 bytes, so this flipped bit lies before it, in the part the case
    // calls the index.
    flipped_index[good.size() - 20] = static_cast<char>(flipped_index[good.size() - 20] ^ 0x10);
    struct Case {
        const char* why;
        std::string bytes;
    };
    // Cutting 12 bytes removes exactly the footer, cutting at the middle leaves a prefix with no
    // footer, and the appended garbage is not zero stream padding.
    for (const Case& c :
         {Case{"empty", ""}, Case{"not xz", std::string(4096, 'x')},
          Case{"footer cut", good.substr(0, good.size() - 12)},
          Case{"cut in the middle", good.substr(0, good.size() / 2)},
          Case{"garbage after the stream", good + "garbage"}, Case{"a flipped byte in the index", flipped_index}}) {
        testing::write_text(dir / "bad.xz", c.bytes);
        EXPECT_THROW(read_xz_layout(dir / "bad.xz"), XzLayoutError) << c.why;
    }
    // Eight zero bytes are a multiple of four and count as stream padding, so the layout still
    // reads all three blocks.
    testing::write_text(dir / "padded.xz", good + std::string(8, '\0'));
    EXPECT_EQ(read_xz_layout(dir / "padded.xz").blocks.size(), 3u) << "stream padding is part of the format";
    EXPECT_THROW(read_xz_layout(dir / "missing.xz"), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace kelomanager

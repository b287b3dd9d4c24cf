#pragma once
// xz compression in independent blocks, so that the result decodes in parallel.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace kelopack {

/// A filter that rewrites the relative addresses of one processor's branch instructions as
/// absolute ones before LZMA2, so that repeated calls to the same place look alike. Every xz
/// reader decodes x86; arm64 needs xz 5.4 or later.
enum class BranchFilter { none, x86, arm64 };

/// "none", "x86" or "arm64"; throws std::invalid_argument for another name.
BranchFilter parse_branch_filter(std::string_view name);

struct XzOptions {
    /// Uncompressed bytes per xz block: the unit of parallel decoding and of partial reading.
    /// Smaller blocks decode on more threads with less memory each, let an update decode less
    /// around the files it needs, and compress a little worse.
    std::uint64_t block_size = 4ull << 20;
    /// Uncompressed bytes per xz block of a member that fills blocks of its own (one of at least
    /// `block_size` bytes). Such a member is only ever decoded whole, so its blocks may be larger
    /// at no cost to a partial update, and compress better. Each decoding thread holds a block
    /// and the dictionary, so this bounds the decoder's memory. Below `block_size` it counts as
    /// `block_size`.
    std::uint64_t large_block_size = 8ull << 20;
    /// Filter before LZMA2; on executables x86 makes the archive about 6 % smaller and costs
    /// next to nothing when decoding.
    BranchFilter filter = BranchFilter::x86;
    /// xz preset level 0-9.
    std::uint32_t preset = 6;
    /// Compression threads; 0 means one per processor.
    std::uint32_t threads = 0;
};

/// Compresses everything written to it into an xz file. The dictionary never exceeds the block
/// size, since a block cannot refer to data before it.
class XzEncodingSink {
public:
    /// Creates (truncates) the file; throws std::system_error or std::runtime_error.
    XzEncodingSink(const std::filesystem::path& path, const XzOptions& options);
    ~XzEncodingSink();
    XzEncodingSink(const XzEncodingSink&) = delete;
    XzEncodingSink& operator=(const XzEncodingSink&) = delete;

    void write(std::span<const std::byte> data);
    /// Ends the current block, when it holds anything, so that the next byte written begins a
    /// block (blocks also end on their own after the larger of the two block sizes).
    void end_block();
    /// Bytes written so far.
    std::uint64_t bytes_in() const;
    /// Bytes written into the current block (0 when the next byte begins one).
    std::uint64_t bytes_in_block() const;
    /// Ends the stream and closes the file; throws on failure. Required for a complete file.
    void finish();

private:
    void run(int action);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kelopack

#pragma once
// xz compression in independent blocks, so that the result decodes in parallel.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace kelopack {

struct XzOptions {
    /// Uncompressed bytes per xz block: the unit of parallel decoding. Smaller blocks decode on
    /// more threads with less memory each, and compress a little worse.
    std::uint64_t block_size = 8ull << 20;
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
    /// Ends the stream and closes the file; throws on failure. Required for a complete file.
    void finish();

private:
    void run(int action);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kelopack

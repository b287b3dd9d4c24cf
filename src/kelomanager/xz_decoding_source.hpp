#pragma once
// An xz file decoded on a thread of its own (and by liblzma's worker threads when the
// file holds several blocks), handed out as a sequence of decompressed chunks.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kelomanager/xz_layout.hpp"

namespace kelomanager {

/// Decompresses an xz file ahead of its reader. The decoding thread fills a small, fixed
/// pool of buffers, so memory stays bounded whatever the size of the file; liblzma decodes
/// independent blocks in parallel while the memory they need stays below
/// `MEMLIMIT_THREADING` (above it, it decodes on the decoding thread alone).
class XzDecodingSource {
public:
    static constexpr std::size_t CHUNK_SIZE = 1 << 20;
    static constexpr std::size_t CHUNK_COUNT = 4;
    static constexpr std::uint64_t MEMLIMIT_THREADING = 40ull << 20;

    /// Opens the file and starts decoding; throws std::system_error when it cannot be opened.
    explicit XzDecodingSource(const std::filesystem::path& path);
    /// Decodes the xz data that `pieces` make of the file, in order (see xz_stream_of_blocks).
    XzDecodingSource(const std::filesystem::path& path, std::vector<XzPiece> pieces);
    /// Stops the decoding thread and waits for it.
    ~XzDecodingSource();
    XzDecodingSource(const XzDecodingSource&) = delete;
    XzDecodingSource& operator=(const XzDecodingSource&) = delete;

    /// The next chunk of decompressed data; empty at the end of the data. The chunk stays
    /// valid until the next call. When the file cannot be read or is damaged, every byte
    /// decoded before the damage is handed out first; then this throws std::runtime_error.
    std::span<const std::byte> next();

    /// Number of threads liblzma was allowed to use.
    std::uint32_t threads() const { return threads_; }

    class Input;

private:
    void start(std::unique_ptr<Input> input);
    void run(std::unique_ptr<Input> input) noexcept;
    void decode(Input& input);

    std::uint32_t threads_ = 1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<std::byte>> buffers_;
    std::deque<std::size_t> free_;                           // buffers the decoder may fill
    std::deque<std::pair<std::size_t, std::size_t>> ready_;  // (buffer, bytes) for the reader
    std::optional<std::size_t> held_;                        // buffer the reader is looking at
    bool finished_ = false;
    bool stop_ = false;
    std::optional<std::string> error_;  // why decoding ended before the end of the data
    std::thread thread_;
};

}  // namespace kelomanager

#pragma once
// bzip2 compression for log files: one stream per text, the text of many concatenated streams,
// and many streams joined into one.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core::logging {

/// The large work areas of libbz2, kept between streams: allocating and clearing them would
/// cost more than compressing a log record, or than decompressing one record's stream.
class Bz2WorkAreas {
public:
    /// libbz2's allocation functions for a stream whose `opaque` is these areas.
    static void* allocate(void* opaque, int items, int size);
    static void release(void* opaque, void* pointer);

private:
    struct Block {
        std::size_t size;
        std::unique_ptr<char[]> data;
        bool in_use;
    };
    std::vector<Block> blocks_;
};

/// Compresses texts into complete bzip2 streams. Not thread-safe: one per writer.
class Bz2Compressor {
public:
    /// One complete stream holding `text`.
    std::string compress(std::string_view text);

private:
    Bz2WorkAreas areas_;
};

/// Takes the bytes of any number of concatenated bzip2 streams, in pieces of any size, and hands
/// out their text as it comes. Work areas are kept from one stream to the next, so the cost is
/// linear in the input however many streams it holds.
class Bz2Decompressor {
public:
    using Sink = std::function<void(std::string_view text)>;
    explicit Bz2Decompressor(Sink sink);
    ~Bz2Decompressor();
    Bz2Decompressor(const Bz2Decompressor&) = delete;
    Bz2Decompressor& operator=(const Bz2Decompressor&) = delete;

    /// Takes the next piece of input; throws std::runtime_error for data that is not bzip2.
    void feed(std::string_view compressed);
    /// Ends the input; throws std::runtime_error when it ends inside a stream.
    void finish();

private:
    void end_stream();

    struct Stream;  // libbz2's state, kept out of this header (bzlib.h brings <windows.h>)
    Sink sink_;
    Bz2WorkAreas areas_;
    std::unique_ptr<Stream> stream_;
    bool in_stream_ = false;
};

/// The most text a merged stream holds: one bzip2 block of the largest size. Splitting a text
/// into streams of this size costs only the few bytes of each stream's frame, since bzip2
/// compresses each block on its own anyway; and a later merge only needs to redo the last,
/// partly filled stream to take in more text.
constexpr std::size_t MERGED_STREAM_TEXT = 899'000;

/// Joins concatenated bzip2 streams into as few streams of the same text as there are
/// MERGED_STREAM_TEXT bytes of it (block size 9), in one pass: each piece of input is
/// decompressed and its text compressed at once, so neither the whole input nor its text is
/// ever held.
class Bz2StreamMerger {
public:
    using Sink = std::function<void(std::string_view compressed)>;
    explicit Bz2StreamMerger(Sink sink);
    ~Bz2StreamMerger();
    Bz2StreamMerger(const Bz2StreamMerger&) = delete;
    Bz2StreamMerger& operator=(const Bz2StreamMerger&) = delete;

    /// Takes the next piece of the streams; throws std::runtime_error for damaged data.
    void feed(std::string_view compressed);
    /// Ends the input (which must end with a complete stream) and hands out the rest.
    void finish();
    /// After `finish`: where the last stream begins in the output, and whether it is full (an
    /// output without text counts as full).
    std::uint64_t last_stream_start() const { return last_stream_start_; }
    bool last_stream_full() const { return last_stream_text_ == 0 || last_stream_text_ == MERGED_STREAM_TEXT; }

private:
    void take_text(std::string_view text);
    void compress(std::string_view text, int action);
    void start_stream();
    void finish_stream();

    struct Stream;
    Sink sink_;
    Bz2WorkAreas areas_;
    std::unique_ptr<Stream> stream_;
    bool stream_open_ = false;
    std::uint64_t written_ = 0;
    std::uint64_t last_stream_start_ = 0;
    std::size_t last_stream_text_ = 0;
    Bz2Decompressor decompressor_;
};

/// Concatenated streams joined by Bz2StreamMerger.
struct MergedStreams {
    std::string data;
    std::size_t last_stream_start = 0;  // where the last stream begins in `data`
    bool last_stream_full = true;       // whether it holds MERGED_STREAM_TEXT bytes of text
};

/// Compresses `text` as one complete bzip2 stream.
std::string bz2_compress(std::string_view text);

/// The text of all concatenated streams in `compressed`; throws std::runtime_error for damaged
/// or unfinished data.
std::string bz2_decompress(std::string_view compressed);

/// The text of all concatenated streams in `compressed` in as few streams as Bz2StreamMerger makes.
MergedStreams merge_bz2_streams(std::string_view compressed);

/// Merges the streams in bytes [from, to) of a file, reading it piece by piece (see
/// Bz2StreamMerger). Throws std::runtime_error for a file that cannot be read or damaged data.
MergedStreams merge_bz2_file_range(const std::filesystem::path& path, std::uint64_t from, std::uint64_t to);

/// Decompresses every stream of a bzip2 file (a test and recovery helper). Throws
/// std::runtime_error for a file that cannot be read or holds damaged data.
std::string bz2_decompress_file(const std::filesystem::path& path);

}  // namespace core::logging

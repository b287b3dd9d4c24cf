#pragma once
// A bzip2 log file that stays readable whatever happens to the process writing it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Logging/handler.hpp"

namespace core::logging {

/// Compresses texts into complete bzip2 streams, keeping the compressor's large work areas
/// between calls (allocating and clearing them would cost more than compressing a log record).
/// Not thread-safe: one per writer.
class Bz2Compressor {
public:
    Bz2Compressor();
    ~Bz2Compressor();
    Bz2Compressor(const Bz2Compressor&) = delete;
    Bz2Compressor& operator=(const Bz2Compressor&) = delete;
    /// One complete stream holding `text`.
    std::string compress(std::string_view text);

private:
    struct Block {
        std::size_t size;
        std::unique_ptr<char[]> data;
        bool in_use;
    };
    static void* allocate(void* opaque, int items, int size);
    static void release(void* opaque, void* pointer);
    std::vector<Block> blocks_;
};

/// Appends text to a bzip2 file as complete compressed streams, one per write, each written
/// with one system call. A killed process therefore leaves only whole streams behind, which
/// bzip2 tools read as one text; appending adds streams. When a file opened for appending ends
/// in an unfinished stream (a write cut short by a full disk or by the process being killed in
/// the middle of the system call), that stream is cut off first, so the streams appended after
/// it stay readable.
class Bz2LogStream : public platform::logging::LogStream {
public:
    /// `mode` "w" truncates, "a" appends. Throws std::system_error when the file cannot be opened.
    Bz2LogStream(const std::filesystem::path& path, std::string_view mode);
    ~Bz2LogStream() override;
    Bz2LogStream(const Bz2LogStream&) = delete;
    Bz2LogStream& operator=(const Bz2LogStream&) = delete;

    /// Compresses `text` into one stream and appends it; on failure nothing of it stays in the file.
    void write(std::string_view text) override;
    void flush() override {}
    std::uint64_t size() const override { return size_; }

private:
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    Bz2Compressor compressor_;
};

/// Compresses `text` as one complete bzip2 stream.
std::string bz2_compress(std::string_view text);

/// Cuts an unfinished last stream off a bzip2 file (see Bz2LogStream). Returns the number of
/// bytes removed (0 when the file ends in a complete stream, or holds no stream at all).
std::uint64_t cut_unfinished_bz2_stream(const std::filesystem::path& path);

/// Rewrites a finished bzip2 file of many small streams as one stream (compressing the text as
/// a whole is several times smaller). The new file replaces the old one by a rename, so a crash
/// leaves one of the two; on any failure the old file stays.
void compact_bz2_file(const std::filesystem::path& path);

/// Decompresses every stream of a bzip2 file (a test and recovery helper). Throws std::runtime_error
/// for damaged data.
std::string bz2_decompress_file(const std::filesystem::path& path);

}  // namespace core::logging

#pragma once
// A bzip2 log file that stays readable whatever happens to the process writing it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "Core/Logging/bz2_codec.hpp"
#include "Platform/Logging/file_handler.hpp"
#include "Platform/Logging/handler.hpp"

namespace core::logging {

/// The end of a bzip2 file as Bz2LogStream finds it before appending.
struct Bz2FileEnd {
    std::uint64_t cut = 0;                // bytes of an unfinished last stream that were cut off
    std::uint64_t last_stream_start = 0;  // where the last complete stream begins (the size without one)
    std::uint64_t last_stream_text = 0;   // how much text that stream holds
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

    /// Compresses `text` into one stream and appends it; on failure nothing of it stays in the file.
    void write(std::string_view text) override;
    void flush() override {}
    std::uint64_t size() const override { return file_.size(); }
    /// The file's end when it was opened (nothing found for a truncated file).
    const Bz2FileEnd& end_at_open() const { return end_; }

private:
    // Found (and the file cut) before the file is opened for appending.
    Bz2FileEnd end_;
    platform::logging::FileLogStream file_;
    Bz2Compressor compressor_;
};

/// Cuts an unfinished last stream, and any bytes after the last complete stream, off a bzip2
/// file (see Bz2LogStream), and finds its last complete stream. A file without any stream is
/// left as it is.
Bz2FileEnd cut_unfinished_bz2_stream(const std::filesystem::path& path);

}  // namespace core::logging

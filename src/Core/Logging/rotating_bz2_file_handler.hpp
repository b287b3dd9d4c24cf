#pragma once
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "Core/Logging/bz2_codec.hpp"
#include "Platform/Logging/file_handler.hpp"

namespace core::logging {

/// Writes every record both to a plain file F and, compressed, to F.bz2; rotates by the size
/// of the plain file and keeps the history as F.bz2.1.bz2 (newest) ... F.bz2.N.bz2.
///
/// Each record goes to F.bz2 as a stream of its own, so the file is readable by bzip2 tools
/// after every record, even when the process is killed (Bz2LogStream). Streams of single
/// records are large, so they are merged, in one pass linear in the size, into streams of one
/// bzip2 block each (about as small as one stream of the whole text, see MERGED_STREAM_TEXT):
/// a rotated file as a whole after its rollover; with backupCount 0, the part of F.bz2 written
/// since the last merge at each rollover; and that part of F.bz2 when the handler is closed.
/// A merge takes in the last merged stream again while it is not full.
///
/// Merging never holds up other threads' records: a rollover only renames, under the handler
/// lock, and the thread whose record caused it merges after releasing the lock (reading the
/// input and putting the result in place take the lock briefly). One merge runs at a time; a
/// rollover that comes meanwhile queues its file for the thread that is merging, so no other
/// thread ever waits for a merge. A file that
/// moved further up the history meanwhile gets its merged stream where it is now; one that
/// dropped out of the history is not merged. A merged file replaces the old one by a rename,
/// and a merged part of F.bz2 goes in through a journal (bz2_file_splice.hpp), so a process
/// killed at any point loses no record.
///
/// When the plain file cannot be deleted at a rollover (another program holds it open), that
/// is reported once as a handler error and records go on being appended to it; rollovers
/// then count its size from that point.
class RotatingBz2FileHandler : public platform::logging::RotatingFileHandler {
public:
    /// `maxBytes` 0 never rotates; above 0 the compressed file is always appended to. Without
    /// `delay` both files open now, with it at the first record.
    explicit RotatingBz2FileHandler(const std::filesystem::path& filename, std::string mode = "a",
                                    std::int64_t maxBytes = 0, int backupCount = 0,
                                    std::optional<std::string> encoding = std::nullopt, bool delay = false);
    /// Closes the handler (merging, as `close` does); failures are not reported.
    ~RotatingBz2FileHandler() override;

    /// Rotated names get ".bz2" appended: F.bz2.1 becomes F.bz2.1.bz2.
    std::filesystem::path rotation_filename(const std::filesystem::path& default_name) const override;
    /// The plain file F.
    const std::filesystem::path& plain_filename() const { return plain_filename_; }
    /// "log file 'F'": the plain file names the pair.
    std::string target_description() const override;
    /// Closes both files, merging the streams written to F.bz2 since it was opened or last
    /// merged into one. Throws when merging fails; the file then keeps its streams.
    void close() override;

protected:
    std::shared_ptr<platform::logging::LogStream> open_stream() override;
    void close_stream() override;
    bool should_rollover(platform::logging::LogRecord& record) override;
    void do_rollover() override;
    void emit(platform::logging::LogRecord& record) override;
    /// Runs the merges that rollovers queued, unless another thread is running them.
    void after_emit(platform::logging::LogRecord& record) override;
    /// The slow part of a merge, run without the lock (see merge_bz2_streams); tests hold it up.
    virtual MergedStreams merge_streams(std::string_view compressed);

private:
    /// A merge a rollover asked for: a whole rotated file, or a byte range of F.bz2.
    struct MergeJob {
        bool rotated = true;
        // rotated: the rollover count when the file became F.bz2.1.bz2; range: `splices_` then.
        std::uint64_t generation = 0;
        std::uint64_t history_epoch = 0;
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        // The thread whose record asked for it: it runs the merges unless one runs already.
        std::thread::id owner;
    };

    bool needs_rollover(const std::string& text) const;
    void delete_plain_file();
    std::optional<std::filesystem::path> rotated_file_of(const MergeJob& job) const;
    std::filesystem::path merge_temp_path() const;
    void queue_range_merge(std::uint64_t to);
    void run_merge(MergeJob job);
    void put_merged_range(const MergeJob& job, const MergedStreams& merged);

    std::filesystem::path plain_filename_;
    std::string plain_mode_;
    bool plain_appends_ = false;  // whatever the mode, once the handler has rolled over
    std::shared_ptr<platform::logging::LogStream> plain_;
    // Where the plain file's records since the last rollover begin (0 unless its delete failed).
    std::uint64_t plain_start_ = 0;
    bool plain_delete_failed_ = false;
    std::exception_ptr plain_delete_error_;
    // F.bz2 holds one stream per record from here on; unknown until it is opened.
    std::optional<std::uint64_t> merged_upto_;
    std::uint64_t rollovers_ = 0;
    // Changes when a rollover failed while shifting the history: where files are is unknown then.
    std::uint64_t history_epoch_ = 0;
    std::uint64_t splices_ = 0;
    std::deque<MergeJob> merges_;
    bool merging_ = false;
};

}  // namespace core::logging

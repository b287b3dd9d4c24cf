#include "Core/Logging/rotating_bz2_file_handler.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "Core/FileTools/with_suffix.hpp"
#include "Core/Logging/bz2_codec.hpp"
#include "Core/Logging/bz2_file_splice.hpp"
#include "Core/Logging/bz2_log_stream.hpp"
#include "Platform/Logging/percent_format.hpp"
#include "Platform/Os/path_text.hpp"
#include "Platform/Text/utf8.hpp"

namespace core::logging {
namespace fs = std::filesystem;
namespace pl = platform::logging;

using filetools::with_suffix;

RotatingBz2FileHandler::RotatingBz2FileHandler(const fs::path& filename, std::string mode, std::int64_t maxBytes,
                                               int backupCount, std::optional<std::string> encoding, bool delay)
    : RotatingFileHandler(DeferOpen{}, with_suffix(filename, ".bz2"), mode, maxBytes, backupCount, std::move(encoding),
                          delay),
      plain_filename_(fs::absolute(filename)),
      plain_mode_(std::move(mode)) {
    if (!delay) open_or_report();
}

RotatingBz2FileHandler::~RotatingBz2FileHandler() {
    try {
        close();
    } catch (...) {
        // Not merged: the file keeps its streams, each complete and readable.
    }
}

fs::path RotatingBz2FileHandler::rotation_filename(const fs::path& default_name) const {
    return with_suffix(default_name, ".bz2");
}

std::string RotatingBz2FileHandler::target_description() const {
    return "log file " + platform::quote_text(platform::os::path_to_utf8(plain_filename_));
}

fs::path RotatingBz2FileHandler::merge_temp_path() const { return with_suffix(baseFilename(), ".merging"); }

std::shared_ptr<pl::LogStream> RotatingBz2FileHandler::open_stream() {
    // What a process killed while merging left behind: a journal to complete before anything
    // is appended after it, a temporary file to drop.
    recover_bz2_splice(baseFilename());
    if (!merging_) {
        std::error_code ec;
        fs::remove(merge_temp_path(), ec);
    }
    // A log directory that does not exist yet (the first run of a new installation) is made;
    // when that fails, its reason is the one to tell (the file's would only be that the
    // directory is missing).
    std::error_code dir_error;
    fs::create_directories(plain_filename_.parent_path(), dir_error);
    if (dir_error) {
        throw std::system_error(
            dir_error, "cannot create directory " +
                           platform::quote_text(platform::os::path_to_utf8(plain_filename_.parent_path())) +
                           " for log file " + platform::quote_text(platform::os::path_to_utf8(plain_filename_)));
    }
    // The plain file first, as the compressed one is what marks the pair as open.
    plain_ = std::make_shared<pl::FileLogStream>(plain_filename_, plain_appends_ ? std::string("a") : plain_mode_);
    try {
        auto stream = std::make_shared<Bz2LogStream>(baseFilename(), mode());
        if (!merged_upto_) {
            // A last stream that is not full is merged again with what follows it.
            const Bz2FileEnd& end = stream->end_at_open();
            merged_upto_ = end.last_stream_text < MERGED_STREAM_TEXT ? end.last_stream_start : stream->size();
        }
        return stream;
    } catch (...) {
        plain_.reset();
        throw;
    }
}

void RotatingBz2FileHandler::close_stream() {
    plain_.reset();
    RotatingFileHandler::close_stream();
}

void RotatingBz2FileHandler::close() {
    const std::lock_guard guard(lock());
    const bool was_open = is_open();
    const std::uint64_t size = was_open ? stream_->size() : 0;
    close_stream();
    if (!was_open || !merged_upto_) return;
    const std::uint64_t from = *merged_upto_;
    merged_upto_.reset();
    // This merge covers whatever merge of F.bz2 is queued or running.
    ++splices_;
    std::erase_if(merges_, [](const MergeJob& job) { return !job.rotated; });
    if (size <= from) return;
    // Read piece by piece: a handler that never rotates may have written much since it opened.
    const MergedStreams merged = merge_bz2_file_range(baseFilename(), from, size);
    if (merged.data.size() < size - from) splice_bz2_file(baseFilename(), from, size, merged.data);
}

bool RotatingBz2FileHandler::needs_rollover(const std::string& text) const {
    if (maxBytes() <= 0 || !plain_) return false;
    const std::uint64_t written = plain_->size() - std::min(plain_start_, plain_->size());
    // An empty plain file is never rotated: a record larger than maxBytes must not push real history out.
    if (written == 0) return false;
    return written + platform::text::count_code_points(text) >= static_cast<std::uint64_t>(maxBytes());
}

bool RotatingBz2FileHandler::should_rollover(pl::LogRecord& record) {
    if (!is_open()) open();
    return needs_rollover(format(record) + "\n");
}

void RotatingBz2FileHandler::delete_plain_file() {
    std::error_code ec;
    fs::remove(plain_filename_, ec);
    if (!ec) {
        plain_start_ = 0;
        plain_delete_failed_ = false;
        return;
    }
    // Another program holds the file open, or the directory forbids deleting it. Rotating at
    // every record would leave one record per history file: records go on being appended to
    // the plain file instead, and the next rollover counts from its present size.
    std::error_code size_ec;
    const std::uint64_t size = fs::file_size(plain_filename_, size_ec);
    plain_start_ = size_ec ? 0 : size;
    if (!plain_delete_failed_) {
        plain_delete_failed_ = true;
        plain_delete_error_ = std::make_exception_ptr(fs::filesystem_error(
            "cannot delete the plain log file at a rollover; records go on being appended to it", plain_filename_, ec));
    }
}

void RotatingBz2FileHandler::do_rollover() {
    const std::uint64_t compressed_size = stream_ ? stream_->size() : 0;
    close_stream();
    delete_plain_file();
    // After a rollover the plain file restarts, or goes on when it could not be deleted.
    plain_appends_ = true;
    if (backupCount() > 0) {
        try {
            shift_backups();
        } catch (...) {
            // Which rotated file is where is no longer known: queued merges are dropped.
            ++history_epoch_;
            std::erase_if(merges_, [](const MergeJob& job) { return job.rotated; });
            throw;
        }
        ++rollovers_;
        merges_.push_back(MergeJob{true, rollovers_, history_epoch_, 0, 0, std::this_thread::get_id()});
        merged_upto_.reset();
    } else if (merged_upto_ && compressed_size > *merged_upto_) {
        queue_range_merge(compressed_size);
    }
    if (!delay()) open();
}

void RotatingBz2FileHandler::queue_range_merge(std::uint64_t to) {
    for (auto& job : merges_) {
        if (!job.rotated) {
            job.to = to;
            job.owner = std::this_thread::get_id();
            return;
        }
    }
    merges_.push_back(MergeJob{false, splices_, 0, *merged_upto_, to, std::this_thread::get_id()});
}

void RotatingBz2FileHandler::emit(pl::LogRecord& record) {
    if (!is_open()) open();
    // Formatted once: both files get the same text, an attached error's trace included.
    const std::string text = format(record) + "\n";
    if (needs_rollover(text)) {
        // A failed rollover must not cost the record: it is reported and the record written.
        try {
            do_rollover();
        } catch (...) {
            handle_error(&record, std::current_exception(), false);
        }
        if (plain_delete_error_) handle_error(&record, std::exchange(plain_delete_error_, nullptr), false);
        if (!is_open()) open();
    }
    stream_->write(text);
    plain_->write(text);
}

void RotatingBz2FileHandler::after_emit(pl::LogRecord&) {
    {
        const std::lock_guard guard(lock());
        // Only a thread whose record asked for a merge starts merging: no other thread waits for one.
        const auto mine = [](const MergeJob& job) { return job.owner == std::this_thread::get_id(); };
        if (merging_ || std::none_of(merges_.begin(), merges_.end(), mine)) return;
        merging_ = true;
    }
    for (;;) {
        MergeJob job;
        {
            const std::lock_guard guard(lock());
            if (merges_.empty()) {
                merging_ = false;
                return;
            }
            job = merges_.front();
            merges_.pop_front();
        }
        try {
            run_merge(job);
        } catch (...) {
            // The remaining merges wait for the next record.
            const std::lock_guard guard(lock());
            merging_ = false;
            throw;
        }
    }
}

MergedStreams RotatingBz2FileHandler::merge_streams(std::string_view compressed) {
    return merge_bz2_streams(compressed);
}

std::optional<fs::path> RotatingBz2FileHandler::rotated_file_of(const MergeJob& job) const {
    if (job.history_epoch != history_epoch_) return std::nullopt;
    const std::uint64_t index = 1 + (rollovers_ - job.generation);
    if (index > static_cast<std::uint64_t>(backupCount())) return std::nullopt;  // dropped out of the history
    return rotation_filename(pl::numbered_name(baseFilename(), static_cast<int>(index)));
}

void RotatingBz2FileHandler::run_merge(MergeJob job) {
    std::string input;
    {
        const std::lock_guard guard(lock());
        if (job.rotated) {
            const auto source = rotated_file_of(job);
            if (!source || !fs::exists(*source)) return;
            input = read_file_bytes(*source, 0, fs::file_size(*source));
        } else {
            if (job.generation != splices_) return;
            input = read_file_bytes(baseFilename(), job.from, job.to);
        }
    }
    // The slow part, without the lock: other threads' records go on meanwhile.
    const MergedStreams merged = merge_streams(input);
    if (merged.data.size() >= input.size()) return;
    if (!job.rotated) {
        const std::lock_guard guard(lock());
        put_merged_range(job, merged);
        return;
    }
    const fs::path temp = merge_temp_path();
    write_file_bytes(temp, merged.data);
    const std::lock_guard guard(lock());
    try {
        // The file may have moved up the history meanwhile, or dropped out of it.
        const auto target = rotated_file_of(job);
        std::error_code ec;
        if (target && fs::file_size(*target, ec) == input.size() && !ec) {
            fs::rename(temp, *target);
            return;
        }
    } catch (...) {
        std::error_code ec;
        fs::remove(temp, ec);
        throw;
    }
    std::error_code ec;
    fs::remove(temp, ec);
}

void RotatingBz2FileHandler::put_merged_range(const MergeJob& job, const MergedStreams& merged) {
    if (job.generation != splices_) return;  // closed and merged meanwhile
    // The compressed file is closed around the splice, so that its stream learns the new size;
    // should the splice fail, the next record opens it again.
    const bool was_open = stream_ != nullptr;
    stream_.reset();
    splice_bz2_file(baseFilename(), job.from, job.to, merged.data);
    const std::uint64_t removed = (job.to - job.from) - merged.data.size();
    merged_upto_ = job.from + (merged.last_stream_full ? merged.data.size() : merged.last_stream_start);
    for (auto& queued : merges_) {
        if (!queued.rotated) {
            queued.from = *merged_upto_;
            queued.to -= removed;
        }
    }
    if (was_open) stream_ = std::make_shared<Bz2LogStream>(baseFilename(), mode());
}

}  // namespace core::logging

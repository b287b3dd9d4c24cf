/*
 * Writes log records to files. FileLogStream owns an unbuffered stdio FILE, keeps a byte count
 * that starts at the file's existing size, and trims a partial write back off. FileHandler keeps
 * the absolute path and the mode, and creates the stream through the virtual open_stream whenever
 * stream_ is empty, either under the handler lock or on emit. BaseRotatingHandler::emit opens the
 * file, asks should_rollover, runs do_rollover when told to, and then writes. RotatingFileHandler
 * measures each formatted record against maxBytes and shifts the numbered backups it finds in one
 * listing of the directory.
 */
#include "Platform/Logging/file_handler.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "Platform/Logging/percent_format.hpp"
#include "Platform/Os/open_file.hpp"
#include "Platform/Os/path_text.hpp"
#include "Platform/Text/utf8.hpp"

namespace platform::logging {
namespace fs = std::filesystem;
namespace {

// "w" is checked before "x", so a mode holding both truncates. Any other mode, "a" included,
// appends. Binary modes keep stdio from translating newlines.
const char* stdio_mode(std::string_view mode) {
    if (mode.find('w') != std::string_view::npos) return "wb";
    if (mode.find('x') != std::string_view::npos) return "wbx";
    return "ab";
}

}  // namespace

FileLogStream::FileLogStream(const Path& path, std::string_view mode) : path_(path) {
    // Only a regular file, opened without waiting: a FIFO or a device in the log file's place
    // would block the program or swallow its records.
    std::error_code error;
    file_ = os::open_regular_file(path, stdio_mode(mode), error);
    if (file_ == nullptr) throw std::system_error(error, "cannot open log file " + quote_text(os::path_to_utf8(path)));
    // Without a buffer, each fwrite reaches the system at once, so a record is written whole or
    // the write fails.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    std::error_code ec;
    // Appending continues the count from the file's current length. If the size cannot be read,
    // counting starts at 0.
    const auto size = fs::file_size(path, ec);
    size_ = ec ? 0 : size;
}

FileLogStream::~FileLogStream() {
    if (file_ != nullptr) std::fclose(file_);
}

// size_ grows only after a complete write, so on failure it still holds the length before this
// record.
void FileLogStream::write(std::string_view text) {
    const auto written = std::fwrite(text.data(), 1, text.size(), file_);
    if (written == text.size()) {
        size_ += written;
        return;
    }
    // errno is saved before clearerr and resize_file can change it.
    const int error = errno;
    std::clearerr(file_);
    if (written > 0) {
        // Cut the torn record off, so that the next record starts on a clean line.
        std::error_code ec;
        // Truncating to size_ removes exactly the partial bytes. The resize error is ignored so
        // that the write error is the one thrown. When nothing was written, there is nothing to
        // trim.
        fs::resize_file(path_, size_, ec);
    }
    throw std::system_error(error, std::generic_category(),
                            "cannot write to log file " + quote_text(os::path_to_utf8(path_)));
}

void FileLogStream::flush() {
    if (std::fflush(file_) != 0) {
        const int error = errno;
        std::clearerr(file_);
        throw std::system_error(error, std::generic_category(),
                                "cannot flush log file " + quote_text(os::path_to_utf8(path_)));
    }
}

// Compares names after lowercasing and dropping '-' and '_': "UTF-8" becomes "utf8" and
// "utf_8_sig" becomes "utf8sig". An absent encoding is accepted.
void check_encoding(const std::optional<std::string>& encoding) {
    if (!encoding) return;
    std::string e;
    for (const char c : *encoding) {
        if (c != '-' && c != '_') e += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (e != "utf8" && e != "utf8sig" && e != "ascii" && e != "locale") {
        throw std::invalid_argument("unsupported log file encoding " + quote_text(*encoding) + " (use UTF-8)");
    }
}

// Opens in the body, after the delegated constructor has finished. Subclasses delegate with
// DeferOpen and open in their own bodies, because a virtual open_stream called during the
// FileHandler constructor would resolve to FileHandler's version.
FileHandler::FileHandler(const Path& filename, std::string mode, std::optional<std::string> encoding, bool delay)
    : FileHandler(DeferOpen{}, filename, std::move(mode), std::move(encoding), delay) {
    if (!delay_) open_or_report();
}

FileHandler::FileHandler(DeferOpen, const Path& filename, std::string mode, std::optional<std::string> encoding,
                         bool delay)
    : StreamHandler(std::shared_ptr<LogStream>()),
      // An empty name would become the current directory.
      base_filename_(filename.empty() ? throw std::invalid_argument("the log file name is empty")
                                      : fs::absolute(filename)),
      mode_(std::move(mode)),
      encoding_(std::move(encoding)),
      delay_(delay) {
    check_encoding(encoding_);
}

FileHandler::~FileHandler() = default;

bool FileHandler::is_open() const {
    const std::lock_guard guard(lock());
    return stream_ != nullptr;
}

void FileHandler::open() {
    const std::lock_guard guard(lock());
    // A second open keeps the stream that already exists.
    if (!stream_) stream_ = open_stream();
}

void FileHandler::open_or_report() {
    try {
        open();
    } catch (...) {
        // The failure goes to handle_error instead of the caller. stream_ stays empty, so the next
        // emit tries to open again.
        handle_error(nullptr, std::current_exception(), false);
    }
}

std::string FileHandler::target_description() const {
    return "log file " + quote_text(os::path_to_utf8(base_filename_));
}

std::uint64_t FileHandler::stream_size() const {
    const std::lock_guard guard(lock());
    return stream_ ? stream_->size() : 0;
}

std::shared_ptr<LogStream> FileHandler::open_stream() { return std::make_shared<FileLogStream>(base_filename_, mode_); }

// stream_ is emptied before the flush, so the handler counts as closed even when the flush throws.
// The FILE closes in ~FileLogStream once the last shared_ptr to it is released.
void FileHandler::close_stream() {
    if (stream_) {
        auto s = std::move(stream_);
        stream_.reset();
        s->flush();
    }
}

void FileHandler::close() {
    const std::lock_guard guard(lock());
    close_stream();
}

void FileHandler::emit(LogRecord& record) {
    // Reopens a stream that was closed, or never opened because of `delay` or a failure, on each
    // record.
    if (!stream_) stream_ = open_stream();
    StreamHandler::emit(record);
}

void BaseRotatingHandler::rotate(const Path& source, const Path& dest) {
    // Renaming is skipped when there is no file yet, as on the first rollover of a delayed
    // handler.
    if (fs::exists(source)) fs::rename(source, dest);
}

void BaseRotatingHandler::emit(LogRecord& record) {
    // The file is opened first: what cannot be opened (no regular file, say) is never rotated.
    if (!is_open()) open();
    if (should_rollover(record)) do_rollover();
    FileHandler::emit(record);
}

RotatingFileHandler::RotatingFileHandler(const Path& filename, std::string mode, std::int64_t maxBytes, int backupCount,
                                         std::optional<std::string> encoding, bool delay)
    : RotatingFileHandler(DeferOpen{}, filename, std::move(mode), maxBytes, backupCount, std::move(encoding), delay) {
    if (!this->delay()) open_or_report();
}

RotatingFileHandler::RotatingFileHandler(DeferOpen, const Path& filename, std::string mode, std::int64_t maxBytes,
                                         int backupCount, std::optional<std::string> encoding, bool delay)
    : BaseRotatingHandler(DeferOpen{}, filename, maxBytes > 0 ? std::string("a") : std::move(mode), std::move(encoding),
                          delay),
      max_bytes_(maxBytes),
      backup_count_(backupCount) {}

// Counts code points of the formatted line and adds them to the bytes already written; reaching
// maxBytes exactly also rolls over. For example, 85 + 17 = 102 ≥ 100 rolls over.
bool RotatingFileHandler::should_rollover(LogRecord& record) {
    if (max_bytes_ <= 0) return false;
    const std::string text = format(record) + "\n";
    return stream_size() + platform::text::count_code_points(text) >= static_cast<std::uint64_t>(max_bytes_);
}

// `+=` appends to the name itself without a separator: "app.log" and 2 give "app.log.2".
Path numbered_name(const Path& base, int n) {
    Path p = base;
    p += "." + std::to_string(n);
    return p;
}

std::vector<std::pair<std::uint64_t, Path>> RotatingFileHandler::existing_backups() const {
    // The backups are the numbered names as `rotation_filename` turns them, which appends to
    // them: "<name>.<number><suffix>" in the file's directory.
    const std::string prefix = os::path_to_utf8(baseFilename().filename()) + ".";
    const Path first = rotation_filename(numbered_name(baseFilename(), 1));
    const std::string first_name = os::path_to_utf8(first.filename());
    // If rotation_filename maps "app.log.1" to "app.log.1.gz", the suffix is ".gz". A name that
    // leaves the directory, or does not start with "app.log.1", is rejected.
    if (first.parent_path() != baseFilename().parent_path() || !first_name.starts_with(prefix + "1")) {
        throw std::logic_error("rotation_filename must append to the numbered name: " + quote_text(first_name));
    }
    const std::string suffix = first_name.substr(prefix.size() + 1);
    std::vector<std::pair<std::uint64_t, Path>> found;
    for (const auto& entry : fs::directory_iterator(baseFilename().parent_path())) {
        const std::string name = os::path_to_utf8(entry.path().filename());
        // The size test leaves at least one character between prefix and suffix, so digits.front()
        // has something to read.
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
            continue;
        }
        const std::string_view digits =
            std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        // Only the numbers a rollover writes: decimal, without leading zeros. A number too
        // large for any count counts as the largest.
        if (digits.front() == '0' ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        constexpr std::uint64_t LARGEST = std::numeric_limits<std::uint64_t>::max();
        std::uint64_t number = 0;
        for (const char c : digits) {
            // Above (max−9)/10, multiplying by 10 and adding a digit could overflow, so the number
            // saturates at LARGEST instead.
            number = number > (LARGEST - 9) / 10 ? LARGEST : number * 10 + static_cast<std::uint64_t>(c - '0');
        }
        found.emplace_back(number, entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

void RotatingFileHandler::shift_backups() {
    // With a count of 0 or less nothing is moved, and do_rollover just closes and reopens the same
    // file.
    if (backup_count_ <= 0) return;
    // One listing, then one step per existing backup, the highest first, so that no rename
    // meets a backup that is still to move: the cost does not depend on the count.
    const auto backups = existing_backups();
    const auto count = static_cast<std::uint64_t>(backup_count_);
    for (auto it = backups.rbegin(); it != backups.rend(); ++it) {
        const auto& [number, path] = *it;
        // With backupCount 3 and .1, .2, .3 present: .3 is removed, .2 becomes .3, .1 becomes .2,
        // and the file becomes .1. A number kept here is below backupCount, so it fits in int.
        if (number >= count) {
            fs::remove(path);
        } else {
            fs::rename(path, rotation_filename(numbered_name(baseFilename(), static_cast<int>(number) + 1)));
        }
    }
    rotate(baseFilename(), rotation_filename(numbered_name(baseFilename(), 1)));
}

void RotatingFileHandler::do_rollover() {
    // The stream is closed before its file is renamed. With `delay`, the next emit opens the new
    // file.
    close_stream();
    shift_backups();
    if (!delay()) open();
}

}  // namespace platform::logging

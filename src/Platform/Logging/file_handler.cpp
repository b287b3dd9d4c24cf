#include "Platform/Logging/file_handler.hpp"

#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "Platform/Logging/percent_format.hpp"
#include "Platform/Os/open_file.hpp"
#include "Platform/Os/path_text.hpp"
#include "Platform/Text/utf8.hpp"

namespace platform::logging {
namespace fs = std::filesystem;
namespace {

const char* stdio_mode(std::string_view mode) {
    if (mode.find('w') != std::string_view::npos) return "wb";
    if (mode.find('x') != std::string_view::npos) return "wbx";
    return "ab";
}

}  // namespace

FileLogStream::FileLogStream(const Path& path, std::string_view mode) : path_(path) {
    file_ = os::open_file(path, stdio_mode(mode));
    if (file_ == nullptr) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot open log file " + quote_text(os::path_to_utf8(path)));
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    size_ = ec ? 0 : size;
}

FileLogStream::~FileLogStream() {
    if (file_ != nullptr) std::fclose(file_);
}

void FileLogStream::write(std::string_view text) {
    const auto written = std::fwrite(text.data(), 1, text.size(), file_);
    if (written == text.size()) {
        size_ += written;
        return;
    }
    const int error = errno;
    std::clearerr(file_);
    if (written > 0) {
        // Cut the torn record off, so that the next record starts on a clean line.
        std::error_code ec;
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

FileHandler::FileHandler(const Path& filename, std::string mode, std::optional<std::string> encoding, bool delay)
    : FileHandler(DeferOpen{}, filename, std::move(mode), std::move(encoding), delay) {
    if (!delay_) open();
}

FileHandler::FileHandler(DeferOpen, const Path& filename, std::string mode, std::optional<std::string> encoding,
                         bool delay)
    : StreamHandler(std::shared_ptr<LogStream>()),
      base_filename_(fs::absolute(filename)),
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
    if (!stream_) stream_ = open_stream();
}

std::uint64_t FileHandler::stream_size() const {
    const std::lock_guard guard(lock());
    return stream_ ? stream_->size() : 0;
}

std::shared_ptr<LogStream> FileHandler::open_stream() { return std::make_shared<FileLogStream>(base_filename_, mode_); }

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
    if (!stream_) stream_ = open_stream();
    StreamHandler::emit(record);
}

void BaseRotatingHandler::rotate(const Path& source, const Path& dest) {
    if (fs::exists(source)) fs::rename(source, dest);
}

void BaseRotatingHandler::emit(LogRecord& record) {
    if (should_rollover(record)) do_rollover();
    FileHandler::emit(record);
}

RotatingFileHandler::RotatingFileHandler(const Path& filename, std::string mode, std::int64_t maxBytes, int backupCount,
                                         std::optional<std::string> encoding, bool delay)
    : RotatingFileHandler(DeferOpen{}, filename, std::move(mode), maxBytes, backupCount, std::move(encoding), delay) {
    if (!this->delay()) open();
}

RotatingFileHandler::RotatingFileHandler(DeferOpen, const Path& filename, std::string mode, std::int64_t maxBytes,
                                         int backupCount, std::optional<std::string> encoding, bool delay)
    : BaseRotatingHandler(DeferOpen{}, filename, maxBytes > 0 ? std::string("a") : std::move(mode), std::move(encoding),
                          delay),
      max_bytes_(maxBytes),
      backup_count_(backupCount) {}

bool RotatingFileHandler::should_rollover(LogRecord& record) {
    if (!is_open()) open();
    if (max_bytes_ <= 0) return false;
    // Devices and pipes ("/dev/null") are never rotated.
    std::error_code ec;
    if (fs::exists(baseFilename(), ec) && !fs::is_regular_file(baseFilename(), ec)) return false;
    const std::string text = format(record) + "\n";
    return stream_size() + platform::text::count_code_points(text) >= static_cast<std::uint64_t>(max_bytes_);
}

Path numbered_name(const Path& base, int n) {
    Path p = base;
    p += "." + std::to_string(n);
    return p;
}

void RotatingFileHandler::shift_backups() {
    if (backup_count_ <= 0) return;
    for (int i = backup_count_ - 1; i > 0; --i) {
        const Path source = rotation_filename(numbered_name(baseFilename(), i));
        const Path dest = rotation_filename(numbered_name(baseFilename(), i + 1));
        if (fs::exists(source)) {
            if (fs::exists(dest)) fs::remove(dest);
            fs::rename(source, dest);
        }
    }
    const Path dest = rotation_filename(numbered_name(baseFilename(), 1));
    if (fs::exists(dest)) fs::remove(dest);
    rotate(baseFilename(), dest);
}

void RotatingFileHandler::do_rollover() {
    close_stream();
    shift_backups();
    if (!delay()) open();
}

}  // namespace platform::logging

#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Logging/handler.hpp"

namespace platform::logging {

using Path = std::filesystem::path;

/// A file opened for log records: unbuffered, so each record reaches the system in one write
/// and survives a crash of the process; a failed write is cut back off the file, so that no torn
/// record stays behind.
class FileLogStream : public LogStream {
public:
    /// `mode`: "a" appends, "w" truncates, "x" fails when the file exists. Opens only a regular
    /// file, never waiting (os::open_regular_file); throws std::system_error "cannot open log
    /// file '<path>'" with the reason ("not a regular file but a FIFO", a system error).
    FileLogStream(const Path& path, std::string_view mode);
    ~FileLogStream() override;
    FileLogStream(const FileLogStream&) = delete;
    FileLogStream& operator=(const FileLogStream&) = delete;
    void write(std::string_view text) override;
    void flush() override;
    std::uint64_t size() const override { return size_; }
    const Path& path() const { return path_; }

private:
    Path path_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
};

/// Checks that an encoding is one the file handlers write (UTF-8, or absent for the default,
/// which is UTF-8); throws std::invalid_argument otherwise.
void check_encoding(const std::optional<std::string>& encoding);

/// Writes records to a file. Without `delay` the file opens at construction; with it, at the
/// first record. A closed handler opens its file again with the next record. A file that
/// cannot be opened is a failure of the handler (Handler::handle_error), never of the code
/// that makes it or logs: it is tried again with every record.
class FileHandler : public StreamHandler {
public:
    /// Throws std::invalid_argument for an empty `filename` or an encoding other than UTF-8.
    explicit FileHandler(const Path& filename, std::string mode = "a",
                         std::optional<std::string> encoding = std::nullopt, bool delay = false);
    ~FileHandler() override;

    /// The absolute file name.
    const Path& baseFilename() const { return base_filename_; }
    const std::string& mode() const { return mode_; }
    bool delay() const { return delay_; }
    void close() override;
    /// Whether the file is open.
    bool is_open() const;
    /// Opens the file when it is closed; throws what opening it throws.
    void open();
    /// Bytes in the open file (0 while closed).
    std::uint64_t stream_size() const;
    /// "log file '<baseFilename>'".
    std::string target_description() const override;

protected:
    /// Subclasses that open something else construct the base without opening and open themselves.
    struct DeferOpen {};
    FileHandler(DeferOpen, const Path& filename, std::string mode, std::optional<std::string> encoding, bool delay);
    /// Opens the stream; the default opens `baseFilename` by `mode`.
    virtual std::shared_ptr<LogStream> open_stream();
    /// Closes what `open_stream` opened.
    virtual void close_stream();
    void emit(LogRecord& record) override;
    void set_mode(std::string mode) { mode_ = std::move(mode); }
    /// Opens the file, reporting a failure as the handler's (constructors open this way).
    void open_or_report();

private:
    Path base_filename_;
    std::string mode_;
    std::optional<std::string> encoding_;
    bool delay_;
};

/// A file handler that may move its file aside before writing a record.
class BaseRotatingHandler : public FileHandler {
public:
    using FileHandler::FileHandler;
    /// The name a rotated file gets; the default name unchanged.
    virtual Path rotation_filename(const Path& default_name) const { return default_name; }
    /// Moves `source` to `dest` when `source` exists.
    virtual void rotate(const Path& source, const Path& dest);

protected:
    virtual bool should_rollover(LogRecord& record) = 0;
    virtual void do_rollover() = 0;
    void emit(LogRecord& record) override;
};

/// Rotates when the file would reach `maxBytes`: F.1 ... F.backupCount keep the history, F.1 newest.
class RotatingFileHandler : public BaseRotatingHandler {
public:
    /// `maxBytes` 0 never rotates; above 0 the file is always appended to, whatever `mode`.
    explicit RotatingFileHandler(const Path& filename, std::string mode = "a", std::int64_t maxBytes = 0,
                                 int backupCount = 0, std::optional<std::string> encoding = std::nullopt,
                                 bool delay = false);
    std::int64_t maxBytes() const { return max_bytes_; }
    int backupCount() const { return backup_count_; }

protected:
    RotatingFileHandler(DeferOpen, const Path& filename, std::string mode, std::int64_t maxBytes, int backupCount,
                        std::optional<std::string> encoding, bool delay);
    bool should_rollover(LogRecord& record) override;
    void do_rollover() override;
    /// Moves each existing backup F.i up to F.(i+1), the highest first, removes those numbered
    /// `backupCount` or above, and moves the file to F.1 (names by `rotation_filename`). Lists
    /// the directory once: the cost follows the files there, not the count.
    void shift_backups();
    /// The backups in the file's directory, by number (one too large for any count as the
    /// largest number). Backups are the names `rotation_filename` gives numbered names, which
    /// it must form by appending to them; throws std::filesystem::filesystem_error when the
    /// directory cannot be listed.
    std::vector<std::pair<std::uint64_t, Path>> existing_backups() const;

private:
    std::int64_t max_bytes_;
    int backup_count_;
};

/// A numbered name: the path with "." and `n` appended.
Path numbered_name(const Path& base, int n);

}  // namespace platform::logging

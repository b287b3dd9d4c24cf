#pragma once
// A file opened for reading bytes straight from the operating system, with no buffering layer.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace core::filetools {

class DirHandle;

/// A byte stream that reads into a caller's buffer.
class ByteReader {
public:
    virtual ~ByteReader() = default;
    /// Reads up to `buffer.size()` bytes into `buffer`: the count read, 0 at end of file, or
    /// nullopt when no data is available now.
    virtual std::optional<std::size_t> readinto(std::span<std::byte> buffer) = 0;
};

/// Whether opening a path whose last component is a symbolic link opens its target.
enum class FinalLink { follow, refuse };

/// Whether opening may wait. On POSIX systems opening a FIFO for reading waits for a writer,
/// which for a path a user gave may be forever.
enum class OpenWait { allowed, never };

/// A file opened read-only; closed when destroyed, on every path.
class RawFile final : public ByteReader {
public:
    /// Opens `path`; throws std::filesystem::filesystem_error naming the path on failure. With
    /// `refuse`, a last component that is a symbolic link is either refused here or opened as
    /// itself (then regular_file_size() says it is not a regular file), and opening never waits
    /// on a pipe; with `OpenWait::never` it does not either, links followed or not (reads may then
    /// find no data available on anything that is not a regular file).
    explicit RawFile(const std::filesystem::path& path, FinalLink links = FinalLink::follow,
                     OpenWait wait = OpenWait::allowed);
    /// Opens the entry `name` of `dir`, resolving only that name, as with FinalLink::refuse.
    RawFile(const DirHandle& dir, std::string_view name);
    ~RawFile() override;
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    /// Reads as the OS gives it (retrying interrupted reads); throws
    /// std::filesystem::filesystem_error on a read error.
    std::optional<std::size_t> readinto(std::span<std::byte> buffer) override;

    /// Moves the read position to `offset` bytes from the start; throws
    /// std::filesystem::filesystem_error when the system refuses.
    void seek(std::uint64_t offset);

    /// Reads up to `buffer.size()` bytes starting at `offset`, whatever was read before: the
    /// count read, less than asked only at the end of the file (0 at or past it). Retries
    /// interrupted and short reads; throws std::filesystem::filesystem_error on a read error.
    std::size_t read_at(std::uint64_t offset, std::span<std::byte> buffer);

    /// The size of the opened file when it is a regular file, nullopt for anything else
    /// (directory, device, pipe, link); asks the open handle, not the path, so nothing can be
    /// swapped in between.
    std::optional<std::uint64_t> regular_file_size() const;

    /// Why the opened file may not configure this program, or nullopt when it may
    /// (`platform::os::why_file_is_untrusted`); asks the open handle, not the path.
    std::optional<std::string> why_untrusted() const;

    /// Tells the system that the file is about to be read from start to end, so that it reads
    /// further ahead of the reader (on Linux twice as far). A hint only: a system that cannot
    /// take it reads as before. Windows files are opened for sequential reading already.
    void expect_sequential_read() noexcept;

private:
    std::filesystem::path path_;
    // An int file descriptor on POSIX, a HANDLE on Windows.
    std::intptr_t handle_ = -1;
    // Windows only: a read at an offset moves a synchronous handle's own file pointer, so a disk
    // file keeps its sequential position here and every read names its offset.
    [[maybe_unused]] bool positioned_ = false;
    [[maybe_unused]] std::uint64_t position_ = 0;
};

}  // namespace core::filetools

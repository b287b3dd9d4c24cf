#pragma once
// A file opened for reading bytes straight from the operating system, with no buffering layer.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace core::filetools {

/// A byte stream that reads into a caller's buffer.
class ByteReader {
public:
    virtual ~ByteReader() = default;
    /// Reads up to `buffer.size()` bytes into `buffer`: the count read, 0 at end of file, or
    /// nullopt when no data is available now.
    virtual std::optional<std::size_t> readinto(std::span<std::byte> buffer) = 0;
};

/// A file opened read-only; closed when destroyed, on every path.
class RawFile final : public ByteReader {
public:
    /// Opens `path`; throws std::filesystem::filesystem_error naming the path on failure.
    explicit RawFile(const std::filesystem::path& path);
    ~RawFile() override;
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    /// Reads as the OS gives it (retrying interrupted reads); throws
    /// std::filesystem::filesystem_error on a read error.
    std::optional<std::size_t> readinto(std::span<std::byte> buffer) override;

private:
    std::filesystem::path path_;
    // An int file descriptor on POSIX, a HANDLE on Windows.
    std::intptr_t handle_ = -1;
};

}  // namespace core::filetools

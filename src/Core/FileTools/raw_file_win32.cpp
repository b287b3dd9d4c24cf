#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "Core/FileTools/dir_handle.hpp"
#include "Core/FileTools/raw_file.hpp"
#include "Platform/Os/file_error.hpp"

namespace core::filetools {

namespace {
using platform::os::detail::throw_last_file_error;
HANDLE as_handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// One ReadFile of at most 1 GiB: at `offset` when given, else where the handle stands. False at
// the end of the file; throws on a read error.
bool read_once(HANDLE h, std::span<std::byte> buffer, const std::uint64_t* offset, DWORD& got,
               const std::filesystem::path& path) {
    OVERLAPPED where{};
    if (offset) {
        where.Offset = static_cast<DWORD>(*offset);
        where.OffsetHigh = static_cast<DWORD>(*offset >> 32);
    }
    got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 0x40000000));
    if (!ReadFile(h, buffer.data(), want, &got, offset ? &where : nullptr)) {
        if (GetLastError() == ERROR_HANDLE_EOF) return false;
        throw_last_file_error("cannot read file", path);
    }
    return true;
}
}  // namespace

// Opening a file never waits for another process on Windows.
RawFile::RawFile(const std::filesystem::path& path, FinalLink links, OpenWait) : path_(path) {
    // With FILE_FLAG_OPEN_REPARSE_POINT a link is opened as itself; regular_file_size() then
    // tells it apart by its reparse-point attribute.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN |
                        (links == FinalLink::refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw_last_file_error("cannot open file", path);
    handle_ = reinterpret_cast<std::intptr_t>(h);
    positioned_ = GetFileType(h) == FILE_TYPE_DISK;
}

RawFile::RawFile(const DirHandle& dir, std::string_view name) : RawFile(dir.path_of(name), FinalLink::refuse) {}

RawFile::~RawFile() {
    if (handle_ != -1) CloseHandle(as_handle(handle_));
}

std::optional<std::size_t> RawFile::readinto(std::span<std::byte> buffer) {
    DWORD got = 0;
    if (!read_once(as_handle(handle_), buffer, positioned_ ? &position_ : nullptr, got, path_)) return 0;
    if (positioned_) position_ += got;
    return static_cast<std::size_t>(got);
}

void RawFile::seek(std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        throw_last_file_error("cannot seek in file", path_);
    }
    if (positioned_) {
        position_ = offset;
        return;
    }
    // Lets the system name why a pipe or a device cannot seek.
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(as_handle(handle_), to, nullptr, FILE_BEGIN))
        throw_last_file_error("cannot seek in file", path_);
}

// Never touches position_, so reads at offsets may run side by side with each other. A handle
// that cannot seek reads where it stands.
std::size_t RawFile::read_at(std::uint64_t offset, std::span<std::byte> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::uint64_t at = offset + done;
        DWORD got = 0;
        if (!read_once(as_handle(handle_), buffer.subspan(done), positioned_ ? &at : nullptr, got, path_)) break;
        if (got == 0) break;
        done += got;
    }
    return done;
}

std::optional<std::uint64_t> RawFile::regular_file_size() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(as_handle(handle_), &info)) throw_last_file_error("cannot query file", path_);
    if (GetFileType(as_handle(handle_)) != FILE_TYPE_DISK) return std::nullopt;
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return std::nullopt;
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// FILE_FLAG_SEQUENTIAL_SCAN at opening has said it already.
void RawFile::expect_sequential_read() noexcept {}

}  // namespace core::filetools

/*
 * Creates a file whose name must not exist yet, writes it, can stamp its modification time, and
 * closes it, on Windows. The constructor opens the name exclusively and keeps the HANDLE in
 * handle_ as an integer. write, set_mtime and close all work through that handle, so they come
 * before close, which marks handle_ as -1. The destructor closes a handle that is still open, then
 * deletes the file unless keep_ is set.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <system_error>

#include "Core/FileTools/dir_handle.hpp"
#include "Core/FileTools/new_file.hpp"
#include "Platform/Os/file_error.hpp"
#include "Platform/Os/filetime_win32.hpp"

namespace core::filetools {

namespace {
using platform::os::detail::throw_file_error;
using platform::os::detail::throw_last_file_error;
// Turns the integer kept in handle_ back into the HANDLE it was stored from.
HANDLE as_handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

// The mode is not used on Windows.
NewFile::NewFile(std::filesystem::path path, unsigned /*mode*/) : path_(std::move(path)) {
    // CREATE_NEW fails on any existing name, a link included; nobody else may open the file
    // while it is being written.
    const HANDLE h =
        ::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw_last_file_error("cannot create file", path_);
    handle_ = reinterpret_cast<std::intptr_t>(h);
}

// Windows resolves the whole path at every call; the directory adds nothing.
NewFile::NewFile(const DirHandle& dir, std::string_view name, unsigned mode) : NewFile(dir.path_of(name), mode) {}

NewFile::~NewFile() {
    if (handle_ != -1) ::CloseHandle(as_handle(handle_));
    // Deletion comes after the close: the file was opened with no sharing, so the delete would
    // fail while the handle is open.
    if (!keep_) ::DeleteFileW(path_.c_str());
}

void NewFile::write(std::span<const std::byte> data) {
    while (!data.empty()) {
        // WriteFile takes a DWORD count, so each call asks for at most 1 GiB; a 3 GiB span takes
        // three calls, and the span moves on by what each call wrote.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size(), 0x40000000));
        DWORD written = 0;
        if (!::WriteFile(as_handle(handle_), data.data(), want, &written, nullptr))
            throw_last_file_error("cannot write file", path_);
        // A successful call that wrote nothing would make the loop spin forever, so it is reported
        // as a full disk.
        if (written == 0) throw_file_error("cannot write file", path_, ERROR_DISK_FULL);
        data = data.subspan(written);
    }
}

void NewFile::set_mtime(std::int64_t seconds, std::uint32_t nanoseconds) {
    const auto mtime = platform::os::win32::to_filetime({seconds, nanoseconds});
    if (!mtime) throw_file_error("cannot set file time", path_, ERROR_INVALID_PARAMETER);
    if (!::SetFileTime(as_handle(handle_), nullptr, nullptr, &*mtime))
        throw_last_file_error("cannot set file time", path_);
    // The time is read back because the file system may store it rounded.
    FILETIME kept{};
    if (!::GetFileTime(as_handle(handle_), nullptr, nullptr, &kept))
        throw_last_file_error("cannot read file time", path_);
    // FAT keeps two seconds: 20,000,000 ticks of 100 ns.
    const auto ticks = [](const FILETIME& t) {
        return static_cast<std::int64_t>(platform::os::win32::filetime_ticks(t));
    };
    // The difference is in ticks of 100 ns: a time rounded by 1.5 s gives 15,000,000 and passes,
    // while 2 s or more throws.
    const std::int64_t difference = ticks(kept) - ticks(*mtime);
    if (difference >= 20000000 || difference <= -20000000)
        throw std::filesystem::filesystem_error("cannot set the modification time: the file system keeps another",
                                                path_, std::make_error_code(std::errc::value_too_large));
}

void NewFile::close() {
    if (handle_ == -1) return;
    const HANDLE h = as_handle(handle_);
    // handle_ is cleared before CloseHandle, so the destructor never closes the handle again, even
    // when this call throws.
    handle_ = -1;
    if (!::CloseHandle(h)) throw_last_file_error("cannot close file", path_);
}

}  // namespace core::filetools

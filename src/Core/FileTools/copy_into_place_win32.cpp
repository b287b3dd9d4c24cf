/*
 * Copies a file on Windows into a temporary file beside the target, then moves it over the target
 * in one replace. The source is opened and must be a disk file, not a directory. The temporary
 * name is created with CREATE_NEW, and data passes through a 1 MiB buffer with the checkpoint
 * called after each chunk. The access and write times and the read-only attribute follow the data.
 * Handle and TempName are guards, so any throw closes the handles and deletes the temporary file.
 * Only temp.keep(), reached after a successful replace, leaves that name alone.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <system_error>
#include <utility>
#include <vector>

#include "Core/FileTools/copy_into_place.hpp"
#include "Core/FileTools/replace_file.hpp"
#include "Platform/Os/file_error.hpp"

namespace core::filetools {

namespace {
using platform::os::detail::throw_file_error;
using platform::os::detail::throw_last_file_error;

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    // std::exchange gives up ownership before closing, so the destructor never closes the handle a
    // second time. The result is returned so a failed close can be reported.
    bool close() { return ::CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE h_;
};

// Removes the temporary file unless it was renamed into place; a read-only one first loses
// that attribute, which DeleteFileW refuses.
class TempName {
public:
    explicit TempName(std::filesystem::path path) : path_(std::move(path)) {}
    ~TempName() {
        if (kept_) return;
        ::SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path_.c_str());
    }
    TempName(const TempName&) = delete;
    TempName& operator=(const TempName&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Called only once the temporary file has been moved onto the target, whose name it now holds.
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

}  // namespace

void copy_into_place(const std::filesystem::path& from, const std::filesystem::path& to,
                     const CopyCheckpoint& checkpoint) {
    // The share modes let other processes read, write or delete the source while it is copied.
    Handle source(::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (source.get() == INVALID_HANDLE_VALUE) throw_last_file_error("cannot open file", from);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(source.get(), &info)) throw_last_file_error("cannot query file", from);
    // Pipes, consoles and directories are refused with ERROR_INVALID_PARAMETER.
    if (::GetFileType(source.get()) != FILE_TYPE_DISK || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw_file_error("cannot copy file", from, ERROR_INVALID_PARAMETER);

    // Made in the target's directory, so replace_file moves it within one directory. When that
    // directory is missing, CreateFileW fails and the error names this path.
    TempName temp(to.parent_path() / detail::copy_temp_name());
    // CREATE_NEW fails on any existing name, a link included.
    Handle target(
        ::CreateFileW(temp.path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (target.get() == INVALID_HANDLE_VALUE) throw_last_file_error("cannot create file", temp.path());

    // With 1 << 20 = 1,048,576 bytes, a 3 MiB source takes three full reads and a fourth that
    // returns 0, with the checkpoint run after each of the three.
    std::vector<char> buffer(1 << 20);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(source.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            const DWORD error = ::GetLastError();
            // End of file can be reported either as this error or as a successful read of 0 bytes;
            // both end the loop.
            if (error == ERROR_HANDLE_EOF) break;
            throw_file_error("cannot read file", from, static_cast<int>(error));
        }
        if (got == 0) break;
        for (DWORD done = 0; done < got;) {
            DWORD put = 0;
            if (!::WriteFile(target.get(), buffer.data() + done, got - done, &put, nullptr))
                throw_last_file_error("cannot write file", temp.path());
            // A write that reports success but writes nothing is treated as a full disk, so the
            // inner loop cannot spin.
            if (put == 0) throw_file_error("cannot write file", temp.path(), ERROR_DISK_FULL);
            done += put;
        }
        if (checkpoint) checkpoint();
    }
    // Set through the still-open write handle; the nullptr keeps the new file's own creation time.
    if (!::SetFileTime(target.get(), nullptr, &info.ftLastAccessTime, &info.ftLastWriteTime))
        throw_last_file_error("cannot set file time", temp.path());
    if (!target.close()) throw_last_file_error("cannot close file", temp.path());
    // Applied after closing, through the path. Only the read-only bit of the source is carried
    // over.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        !::SetFileAttributesW(temp.path().c_str(), FILE_ATTRIBUTE_READONLY))
        throw_last_file_error("cannot set permissions", temp.path());

    // A read-only file is not replaced by a rename; it is being replaced anyway.
    const DWORD old_attributes = ::GetFileAttributesW(to.c_str());
    // Only an existing non-directory target loses its read-only bit. If the replace fails, the old
    // attributes are put back.
    if (old_attributes != INVALID_FILE_ATTRIBUTES && (old_attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        (old_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        ::SetFileAttributesW(to.c_str(), old_attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    std::error_code ec;
    replace_file(temp.path(), to, ec);
    if (ec) {
        if (old_attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(to.c_str(), old_attributes);
        throw std::filesystem::filesystem_error("cannot move file into place", temp.path(), to, ec);
    }
    temp.keep();
}

}  // namespace core::filetools

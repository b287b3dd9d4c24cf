/*
 * Implements DirHandle on Windows as a path alone. handle_ stays -1, and each call resolves the
 * path again through attribute queries. Reparse points such as links and junctions are never
 * entered as directories. make_subdirectory hands its work to make_dir_replacing_link. status
 * reports no identity, and replace_file joins the names to the path.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <system_error>

#include "Core/FileTools/dir_handle.hpp"
#include "Core/FileTools/make_dirs_below.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/FileTools/replace_file.hpp"

namespace core::filetools {

namespace {

[[noreturn]] void throw_error(const char* what, const std::filesystem::path& path, std::error_code error) {
    throw std::filesystem::filesystem_error(what, path, error);
}

std::error_code last_error() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

}  // namespace

// Windows resolves the path at every call; the handle is the path itself.
DirHandle::DirHandle(std::filesystem::path root) : path_(std::move(root)) {
    // The root must exist and be a directory. A reparse point is accepted here, so links in the
    // root are followed.
    const DWORD attributes = ::GetFileAttributesW(path_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) throw_error("cannot open directory", path_, last_error());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        throw_error("cannot open directory", path_, std::make_error_code(std::errc::not_a_directory));
}

// There is nothing to close, so the defaults suffice.
DirHandle::~DirHandle() = default;
DirHandle::DirHandle(DirHandle&& other) noexcept = default;
DirHandle& DirHandle::operator=(DirHandle&& other) noexcept = default;

std::filesystem::path DirHandle::path_of(std::string_view name) const { return path_ / utf8_to_path(name); }

std::optional<DirHandle> DirHandle::open_subdirectory(std::string_view name) const {
    std::filesystem::path path = path_of(name);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // A directory that is a reparse point gives nothing, so a link is never entered.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return std::nullopt;
    return DirHandle(std::move(path), -1);
}

DirHandle DirHandle::make_subdirectory(std::string_view name) const {
    std::filesystem::path path = path_of(name);
    detail::make_dir_replacing_link(path);
    return DirHandle(std::move(path), -1);
}

EntryStatus DirHandle::status(std::string_view name) const {
    const std::filesystem::path path = path_of(name);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = ::GetLastError();
        // ERROR_PATH_NOT_FOUND comes when a component before the name is missing, which also
        // counts as no entry.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
        throw_error("cannot query file", path, std::error_code(static_cast<int>(error), std::system_category()));
    }
    // No identity: it would take opening the file.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return {EntryKind::other, 0, std::nullopt};
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {EntryKind::directory, 0, std::nullopt};
    // Example: nFileSizeHigh 1 and nFileSizeLow 5 give 4,294,967,301 bytes.
    return {EntryKind::regular, (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
            std::nullopt};
}

void replace_file(const DirHandle& dir, std::string_view from, std::string_view to, std::error_code& ec) {
    // Both names are joined to the directory's path and handed to the path-based replace_file.
    replace_file(dir.path_of(from), dir.path_of(to), ec);
}

}  // namespace core::filetools

#pragma once
// What the manifests record about one file, and the ordered map of them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/FileTools/rel_path.hpp"
#include "Platform/Value/date_time.hpp"

namespace kelomanager {

/// The digest algorithm of the manifests: XXH64 with seed 0.
inline constexpr std::string_view HASH_ALGORITHM = "xxh64";

/// Size, digest (16 lower-case hexadecimal digits) and modification time of one file.
struct FileInfo {
    std::int64_t size = 0;
    std::string hash;
    platform::DateTime mtime;

    friend bool operator==(const FileInfo&, const FileInfo&) = default;
};

/// Relative paths with their `FileInfo`, in the order they were added (the order of the
/// manifest file); every user of the map keeps that order.
class FileInfos {
public:
    using RelPath = core::filetools::RelPath;
    using Entry = std::pair<RelPath, FileInfo>;
    using const_iterator = std::vector<Entry>::const_iterator;

    FileInfos() = default;
    FileInfos(std::initializer_list<Entry> entries);

    /// Adds the entry at the end, or replaces the value of an existing path in its place.
    void insert_or_assign(RelPath path, FileInfo info);
    /// The entry's value, or nullptr.
    const FileInfo* find(const RelPath& path) const;
    bool contains(const RelPath& path) const { return find(path) != nullptr; }

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    /// Equal entries in the same order.
    friend bool operator==(const FileInfos& a, const FileInfos& b) { return a.entries_ == b.entries_; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<RelPath, std::size_t> index_;
};

/// Computes a file's `FileInfo`. The local time zone's offset is fixed when the object is made;
/// every modification time is shown at that offset.
class GetFileInfo {
public:
    GetFileInfo();
    /// Size from the file system, digest of the whole contents, modification time (symbolic links
    /// followed). Throws std::filesystem::filesystem_error.
    FileInfo operator()(const std::filesystem::path& path) const;
    int utc_offset_seconds() const { return utc_offset_seconds_; }

private:
    int utc_offset_seconds_;
};

}  // namespace kelomanager

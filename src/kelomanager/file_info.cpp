#include "kelomanager/file_info.hpp"

#include "Core/FileTools/file_hash.hpp"
#include "Core/FileTools/file_times.hpp"
#include "kelomanager/local_time.hpp"

namespace kelomanager {

FileInfos::FileInfos(std::initializer_list<Entry> entries) {
    for (const auto& [path, info] : entries) insert_or_assign(path, info);
}

void FileInfos::insert_or_assign(RelPath path, FileInfo info) {
    const auto it = index_.find(path);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(info);
        return;
    }
    index_.emplace(path, entries_.size());
    entries_.emplace_back(std::move(path), std::move(info));
}

const FileInfo* FileInfos::find(const RelPath& path) const {
    const auto it = index_.find(path);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

GetFileInfo::GetFileInfo() : utc_offset_seconds_(current_local_utc_offset()) {}

FileInfo GetFileInfo::operator()(const std::filesystem::path& path) const {
    FileInfo info;
    const platform::DateTime utc = core::filetools::get_file_utc_mtime(path);
    info.mtime = platform::DateTime::from_unix_microseconds(utc.to_unix_microseconds(), utc_offset_seconds_);
    info.size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    info.hash = core::filetools::file_hash(path, HASH_ALGORITHM);
    return info;
}

}  // namespace kelomanager

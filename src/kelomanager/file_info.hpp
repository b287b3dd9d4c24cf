#pragma once
// What the manifests record about one file, and the ordered map of them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/FileTools/rel_path.hpp"
#include "Platform/Value/date_time.hpp"
#include "Platform/Value/position_index.hpp"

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
///
/// Manifests may list hundreds of thousands of files, so the map keeps each entry in a compact
/// record of 40 bytes (the digest as a number, the time as its instant and offset) with the
/// path's text in shared blocks, and finds a path through an index of 8 to 16 bytes per entry.
/// Entries are therefore handed out by value. A time is kept as its instant and its offset: a
/// `DateTime` whose fields lie outside their ranges comes back normalised.
class FileInfos {
public:
    using RelPath = core::filetools::RelPath;

    /// One entry: the path's text form (its components joined by "/"), valid until the map
    /// changes, and the file's record.
    struct Entry {
        std::string_view path;
        FileInfo info;

        /// The path as a `RelPath`.
        RelPath rel_path() const;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    class ConstIterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using reference = Entry;
        using pointer = void;

        ConstIterator() = default;
        Entry operator*() const { return (*map_)[position_]; }
        ConstIterator& operator++() {
            ++position_;
            return *this;
        }
        ConstIterator operator++(int) {
            ConstIterator old = *this;
            ++position_;
            return old;
        }
        friend bool operator==(const ConstIterator& a, const ConstIterator& b) { return a.position_ == b.position_; }

    private:
        friend class FileInfos;
        ConstIterator(const FileInfos* map, std::size_t position) : map_(map), position_(position) {}
        const FileInfos* map_ = nullptr;
        std::size_t position_ = 0;
    };
    /// The name that generic container code looks for.
    using const_iterator = ConstIterator;

    FileInfos() = default;
    FileInfos(std::initializer_list<std::pair<RelPath, FileInfo>> entries);

    /// Adds the entry at the end, or replaces the value of an existing path in its place.
    void insert_or_assign(const RelPath& path, const FileInfo& info);
    /// The same with an entry of another map.
    void insert_or_assign(const Entry& entry);
    /// A path's text form with its place in the index. Making it starts fetching that place
    /// from memory, so that a reader can make it as soon as it has the path, read the rest of
    /// the entry meanwhile, and then add the entry without waiting.
    struct Key {
        std::string_view path_text;
        std::uint32_t tag;
    };
    Key key(std::string_view path_text) const;
    /// Adds an entry whose `path_text` is already the text form of a `RelPath` (as manifest
    /// readers produce it); returns false, and changes nothing, when the path is present.
    bool add_new(std::string_view path_text, const FileInfo& info) { return add_new(key(path_text), info); }
    bool add_new(const Key& key, const FileInfo& info);

    /// The entry's value, or nothing.
    std::optional<FileInfo> find(const RelPath& path) const;
    /// The position of the entry whose path has the text form `path_text`, or nothing.
    std::optional<std::size_t> position(std::string_view path_text) const;
    bool contains(const RelPath& path) const { return position(path.str()).has_value(); }

    /// The entry at `position` (below size()), in map order.
    Entry operator[](std::size_t position) const;
    /// Its size alone, without making the rest of the entry.
    std::int64_t size_at(std::size_t position) const { return records_[position].size; }

    ConstIterator begin() const { return {this, 0}; }
    ConstIterator end() const { return {this, records_.size()}; }
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

    /// Equal entries in the same order.
    friend bool operator==(const FileInfos& a, const FileInfos& b);

private:
    struct Record {
        std::uint32_t text_block;
        std::uint32_t text_offset;
        std::uint32_t text_size : 31;
        std::uint32_t hash_is_text : 1;  // a digest of another form, kept in odd_hashes_
        std::int32_t utc_offset;         // seconds, or NAIVE_TIME
        std::int64_t size;
        std::uint64_t digest;  // the 16 hexadecimal digits as a number, or the position in odd_hashes_
        std::int64_t mtime_us;
    };
    static constexpr std::int32_t NAIVE_TIME = INT32_MIN;

    std::string_view text_of(const Record& record) const;
    Record make_record(std::string_view path_text, const FileInfo& info);
    void set_value(Record& record, const FileInfo& info);
    // The slot that holds `key`, or the empty slot where it belongs.
    std::size_t slot_for(const Key& key) const;

    std::deque<Record> records_;
    std::vector<std::string> text_blocks_;  // never grown past their first capacity, so views stay valid
    std::vector<std::string> odd_hashes_;
    platform::PositionIndex index_;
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

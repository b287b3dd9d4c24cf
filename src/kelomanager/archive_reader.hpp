#pragma once
// Sequential reading of the two archive kinds the manager ships: tar compressed with xz, and 7z.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

struct archive;
struct archive_entry;

namespace kelomanager {

class XzDecodingSource;

/// The archive itself cannot be read any further (missing, truncated, corrupt).
class ArchiveReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// An open archive read member by member, in archive order; closed when destroyed.
class ArchiveReader {
public:
    /// A tar archive compressed with xz; the xz data is decoded ahead on other threads.
    static ArchiveReader open_tar_xz(const std::filesystem::path& path);
    /// A 7z archive.
    static ArchiveReader open_7z(const std::filesystem::path& path);

    ArchiveReader(ArchiveReader&&) noexcept;
    ArchiveReader& operator=(ArchiveReader&&) noexcept;
    ~ArchiveReader();

    /// The next member's header, or nullptr after the last one. The member's data is
    /// skipped unless read before the next call. Throws ArchiveReadError.
    archive_entry* next_entry();
    /// The member's name with "/" separators and without a leading "./".
    static std::string member_name(archive_entry* entry);
    /// The underlying libarchive handle, for reading the current member's data.
    archive* handle() const { return archive_.get(); }
    const std::filesystem::path& path() const { return path_; }

private:
    struct ArchiveFree {
        void operator()(archive* a) const;
    };
    ArchiveReader(std::filesystem::path path, std::unique_ptr<XzDecodingSource> source);

    std::filesystem::path path_;
    // Declared before the archive so that the archive is freed first.
    std::unique_ptr<XzDecodingSource> source_;
    std::unique_ptr<archive, ArchiveFree> archive_;
};

}  // namespace kelomanager

#pragma once
// Sequential reading of the two archive kinds the manager ships: tar compressed with xz, and 7z.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelomanager/xz_layout.hpp"

struct archive;
struct archive_entry;

namespace kelomanager {

class XzDecodingSource;

/// The archive itself cannot be read any further (missing, truncated, corrupt).
class ArchiveReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A piece of a member's data and where it lies in the member (a gap before it is a hole of
/// zero bytes). `damage` is not empty when the reader found the member's data damaged (such as
/// a 7z checksum that does not match): the member is then not to be trusted.
struct DataBlock {
    std::span<const std::byte> data;
    std::uint64_t offset = 0;
    std::string damage;
};

/// An open archive read member by member, in archive order; closed when destroyed. Reading
/// answers a pending user break (core::UserBreak) also inside a long member, and while a
/// member that is not read is skipped.
class ArchiveReader {
public:
    /// A tar archive compressed with xz; the xz data is decoded ahead on other threads.
    static ArchiveReader open_tar_xz(const std::filesystem::path& path);
    /// The tar data that the xz pieces `pieces` of the file at `path` decode to (some of its
    /// blocks, see xz_stream_of_blocks); messages name `path`.
    static ArchiveReader open_tar_xz(const std::filesystem::path& path, std::vector<XzPiece> pieces);
    /// A 7z archive.
    static ArchiveReader open_7z(const std::filesystem::path& path);

    ArchiveReader(ArchiveReader&&) noexcept;
    ArchiveReader& operator=(ArchiveReader&&) noexcept;
    ~ArchiveReader();

    /// The next member's header, or nullptr after the last one. The member's data is
    /// skipped unless read before the next call. Throws ArchiveReadError.
    archive_entry* next_entry();
    /// The next block of the current member's data, or nullopt at its end; valid until the
    /// next call. Throws ArchiveReadError.
    std::optional<DataBlock> next_block();
    /// The underlying libarchive handle.
    archive* handle() const { return archive_.get(); }
    /// The member's name with "/" separators and without a leading "./".
    static std::string member_name(archive_entry* entry);
    const std::filesystem::path& path() const { return path_; }

private:
    struct ArchiveFree {
        void operator()(archive* a) const;
    };
    ArchiveReader(std::filesystem::path path, std::unique_ptr<XzDecodingSource> source);
    static ArchiveReader open_tar(const std::filesystem::path& path, std::unique_ptr<XzDecodingSource> source);
    [[noreturn]] void fail(const std::string& what);

    std::filesystem::path path_;
    // Declared before the archive so that the archive is freed first.
    std::unique_ptr<XzDecodingSource> source_;
    std::unique_ptr<archive, ArchiveFree> archive_;
};

}  // namespace kelomanager

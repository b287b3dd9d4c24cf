#include "kelomanager/archive_reader.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <utility>

#include "Core/FileTools/path_text.hpp"
#include "Core/interrupt.hpp"
#include "kelomanager/file_paths.hpp"
#include "kelomanager/xz_decoding_source.hpp"

namespace kelomanager {
namespace {

constexpr const char* USER_BREAK_TEXT = "User break";

// libarchive calls this for every chunk, also while it skips a member nobody reads, so a user
// break is noticed here; it cannot throw through libarchive, so it fails the read and the
// reader turns that failure into the break.
la_ssize_t read_xz(archive* a, void* client, const void** buffer) {
    if (core::interrupt_requested()) {
        archive_set_error(a, EINTR, "%s", USER_BREAK_TEXT);
        return ARCHIVE_FATAL;
    }
    try {
        const auto chunk = static_cast<XzDecodingSource*>(client)->next();
        *buffer = chunk.data();
        return static_cast<la_ssize_t>(chunk.size());
    } catch (const std::exception& e) {
        archive_set_error(a, EIO, "%s", e.what());
        return ARCHIVE_FATAL;
    }
}

template <class... Args>
std::unique_ptr<XzDecodingSource> start_decoding(Args&&... args) {
    try {
        return std::make_unique<XzDecodingSource>(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        throw ArchiveReadError(e.what());
    }
}

std::string error_text(archive* a) {
    const char* text = archive_error_string(a);
    return text ? text : "unknown archive error";
}

}  // namespace

void ArchiveReader::ArchiveFree::operator()(archive* a) const { archive_read_free(a); }

ArchiveReader::ArchiveReader(std::filesystem::path path, std::unique_ptr<XzDecodingSource> source)
    : path_(std::move(path)), source_(std::move(source)), archive_(archive_read_new()) {
    if (!archive_) throw ArchiveReadError("Cannot allocate an archive reader");
}

ArchiveReader::ArchiveReader(ArchiveReader&&) noexcept = default;
ArchiveReader& ArchiveReader::operator=(ArchiveReader&&) noexcept = default;
ArchiveReader::~ArchiveReader() = default;

void ArchiveReader::fail(const std::string& what) {
    // A read that failed because of a user break is the break, not a damaged archive.
    core::check_interrupt();
    throw ArchiveReadError(what + core::filetools::path_to_utf8(path_) + ": " + error_text(archive_.get()));
}

ArchiveReader ArchiveReader::open_tar(const std::filesystem::path& path, std::unique_ptr<XzDecodingSource> source) {
    XzDecodingSource* client = source.get();
    ArchiveReader reader(path, std::move(source));
    archive* a = reader.handle();
    archive_read_support_format_tar(a);
    if (archive_read_open(a, client, nullptr, read_xz, nullptr) != ARCHIVE_OK) reader.fail("Cannot open ");
    return reader;
}

ArchiveReader ArchiveReader::open_tar_xz(const std::filesystem::path& path) {
    return open_tar(path, start_decoding(path));
}

ArchiveReader ArchiveReader::open_tar_xz(const std::filesystem::path& path, std::vector<XzPiece> pieces) {
    return open_tar(path, start_decoding(path, std::move(pieces)));
}

ArchiveReader ArchiveReader::open_7z(const std::filesystem::path& path) {
    ArchiveReader reader(path, nullptr);
    archive* a = reader.handle();
    archive_read_support_format_7zip(a);
    if (archive_read_open_path(a, path, 1 << 16) != ARCHIVE_OK) reader.fail("Cannot open ");
    return reader;
}

archive_entry* ArchiveReader::next_entry() {
    archive_entry* entry = nullptr;
    const int r = archive_read_next_header(archive_.get(), &entry);
    if (r == ARCHIVE_EOF) return nullptr;
    // A warning (such as a name that cannot be converted to the locale) still gives a usable header.
    if (r < ARCHIVE_WARN) fail("Cannot read ");
    return entry;
}

std::optional<DataBlock> ArchiveReader::next_block() {
    // Long members are read in many blocks; each is a point to answer a user break.
    core::check_interrupt();
    const void* data = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int r = archive_read_data_block(archive_.get(), &data, &size, &offset);
    if (r == ARCHIVE_EOF) return std::nullopt;
    if (r < ARCHIVE_WARN) fail("Cannot read ");
    if (offset < 0) throw ArchiveReadError("Cannot read " + core::filetools::path_to_utf8(path_) + ": negative offset");
    // A warning comes with the member's data; the 7z reader warns of a checksum that does not match.
    return DataBlock{{static_cast<const std::byte*>(data), size},
                     static_cast<std::uint64_t>(offset),
                     r == ARCHIVE_OK ? std::string() : error_text(archive_.get())};
}

std::string ArchiveReader::member_name(archive_entry* entry) {
    const char* utf8 = archive_entry_pathname_utf8(entry);
    std::string name = utf8 ? utf8 : (archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "");
    while (name.starts_with("./")) name.erase(0, 2);
    while (name.ends_with('/')) name.pop_back();
    return name;
}

}  // namespace kelomanager

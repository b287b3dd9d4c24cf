#include "archive_writer.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "Core/App/utf8_locale.hpp"
#include "Core/FileTools/raw_file.hpp"
#include "Platform/Os/open_file.hpp"
#include "Platform/Os/path_text.hpp"
#include "kelomanager/block_index.hpp"
#include "kelomanager/file_paths.hpp"
#include "kelomanager/xz_layout.hpp"

namespace kelopack {
namespace fs = std::filesystem;

ArchiveFormat parse_archive_format(std::string_view name) {
    if (name == "tar.xz") return ArchiveFormat::TarXz;
    if (name == "7z") return ArchiveFormat::SevenZip;
    throw std::invalid_argument("Unknown archive format '" + std::string(name) + "' (expected tar.xz or 7z)");
}

namespace {

struct ArchiveFree {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

la_ssize_t write_to_sink(archive* a, void* client, const void* buffer, size_t length) {
    try {
        static_cast<XzEncodingSink*>(client)->write({static_cast<const std::byte*>(buffer), length});
        return static_cast<la_ssize_t>(length);
    } catch (const std::exception& e) {
        archive_set_error(a, EIO, "%s", e.what());
        return -1;
    }
}

void check(archive* a, int r, const std::string& what) {
    if (r < ARCHIVE_WARN)
        throw std::runtime_error(what + ": " + (archive_error_string(a) ? archive_error_string(a) : "unknown error"));
}

void add_file(archive* a, const fs::path& source, const std::string& name) {
    const std::unique_ptr<std::FILE, FileClose> in(platform::os::open_file(source, "rb"));
    if (!in)
        throw std::system_error(errno, std::generic_category(), "Cannot open " + platform::os::path_to_utf8(source));
    const auto size = fs::file_size(source);
    const auto perms = fs::status(source).permissions();
    const auto mtime = std::chrono::file_clock::to_sys(fs::last_write_time(source));
    const std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    archive_entry_update_pathname_utf8(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), (perms & fs::perms::owner_exec) != fs::perms::none ? 0755 : 0644);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
    archive_entry_set_mtime(entry.get(),
                            std::chrono::duration_cast<std::chrono::seconds>(mtime.time_since_epoch()).count(), 0);
    archive_entry_set_uid(entry.get(), 0);
    archive_entry_set_gid(entry.get(), 0);
    check(a, archive_write_header(a, entry.get()), "Cannot add " + name);
    std::vector<char> buffer(1 << 20);
    std::uintmax_t total = 0;
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (n == 0) break;
        if (archive_write_data(a, buffer.data(), n) < 0) check(a, ARCHIVE_FATAL, "Cannot add " + name);
        total += n;
    }
    if (std::ferror(in.get()))
        throw std::system_error(errno, std::generic_category(), "Cannot read " + platform::os::path_to_utf8(source));
    if (total != size)
        throw std::runtime_error(platform::os::path_to_utf8(source) + " changed while it was being archived");
    check(a, archive_write_finish_entry(a), "Cannot add " + name);
}

void write_members(archive* a, const fs::path& source_dir, const std::vector<core::filetools::RelPath>& files) {
    for (const auto& rel : files) add_file(a, source_dir / rel, rel.str());
    check(a, archive_write_close(a), "Cannot finish the archive");
}

// About the bytes a member takes in the tar stream: its header (and an extended header for a
// name that the plain header cannot hold), its data and the padding to a whole record.
std::uint64_t tar_bytes(const std::string& name, std::uint64_t size) {
    const auto records = [](std::uint64_t n) { return (n + 511) / 512 * 512; };
    const bool extended = name.size() >= 100 || std::any_of(name.begin(), name.end(), [](char c) { return c & 0x80; });
    return 512 + records(size) + (extended ? 512 + records(name.size() + 64) : 0);
}

struct MemberStart {
    std::uint64_t offset;  // of its first header in the tar stream
    std::string name;
};

// Members go into blocks so that a reader can decode a member's blocks alone: a member of at
// least a block starts a block of its own (and fills as many as it needs), smaller ones share
// blocks of about the block size, and none of them begins in a block where it would not fit.
std::vector<MemberStart> write_members_in_blocks(archive* a, XzEncodingSink& sink, const fs::path& source_dir,
                                                 const std::vector<core::filetools::RelPath>& files,
                                                 std::uint64_t block_size) {
    std::vector<MemberStart> starts;
    starts.reserve(files.size());
    for (const auto& rel : files) {
        const std::string name = rel.str();
        const std::uint64_t bytes = tar_bytes(name, fs::file_size(source_dir / rel));
        const bool large = bytes >= block_size;
        if (large || sink.bytes_in_block() + bytes > block_size) sink.end_block();
        starts.push_back({sink.bytes_in(), name});
        add_file(a, source_dir / rel, name);
        if (large) sink.end_block();
    }
    check(a, archive_write_close(a), "Cannot finish the archive");
    return starts;
}

// The member index of the finished archive: which member's header, if any, begins each block.
kelomanager::BlockIndex block_index_of(const fs::path& output, const std::vector<MemberStart>& starts) {
    core::filetools::RawFile file(output);
    const auto size = file.regular_file_size();
    if (!size) throw std::runtime_error("The archive " + platform::os::path_to_utf8(output) + " is not a regular file");
    const kelomanager::XzLayout layout = kelomanager::read_xz_layout(file, *size);
    kelomanager::BlockIndex index;
    index.archive_size = layout.file_size;
    index.archive_digest = kelomanager::xz_fingerprint(file, layout);
    for (const auto& block : layout.blocks) {
        const auto at = std::lower_bound(starts.begin(), starts.end(), block.uncompressed_offset,
                                         [](const MemberStart& m, std::uint64_t offset) { return m.offset < offset; });
        if (at != starts.end() && at->offset == block.uncompressed_offset)
            index.first_members.emplace_back(at->name);
        else
            index.first_members.emplace_back();
    }
    return index;
}

// A reader finds a member's blocks by its name, which works when the archive holds its members
// in member order.
bool in_member_order(const std::vector<core::filetools::RelPath>& files) {
    return std::adjacent_find(files.begin(), files.end(), [](const auto& a, const auto& b) {
               return !kelomanager::member_order_less(a.str(), b.str());
           }) == files.end();
}

}  // namespace

void write_archive(const fs::path& source_dir, const std::vector<core::filetools::RelPath>& files,
                   const fs::path& output, ArchiveFormat format, const XzOptions& xz) {
    core::app::use_utf8_character_type();  // names outside ASCII pass through it
    const fs::path index_path = kelomanager::block_index_path(output);
    try {
        // An index left from an earlier archive of the same name would describe another archive.
        fs::remove(index_path);
        // The sink outlives the archive handle, whose destruction may still write to it.
        std::unique_ptr<XzEncodingSink> sink;
        if (format == ArchiveFormat::TarXz) sink = std::make_unique<XzEncodingSink>(output, xz);
        const std::unique_ptr<archive, ArchiveFree> a(archive_write_new());
        if (!a) throw std::runtime_error("Cannot allocate an archive writer");
        if (format == ArchiveFormat::SevenZip) {
            archive_write_set_format_7zip(a.get());
            check(a.get(), archive_write_set_format_option(a.get(), "7zip", "compression", "lzma2"), "7z options");
            check(a.get(), kelomanager::archive_write_open_path(a.get(), output),
                  "Cannot create " + platform::os::path_to_utf8(output));
            write_members(a.get(), source_dir, files);
            return;
        }
        archive_write_set_format_pax_restricted(a.get());
        archive_write_add_filter_none(a.get());
        // Every byte reaches the sink as soon as it is written, so that the sink's count is
        // where the next member begins.
        check(a.get(), archive_write_set_bytes_per_block(a.get(), 0), "tar options");
        check(a.get(), archive_write_open(a.get(), sink.get(), nullptr, write_to_sink, nullptr),
              "Cannot create " + platform::os::path_to_utf8(output));
        const auto starts = write_members_in_blocks(a.get(), *sink, source_dir, files, xz.block_size);
        sink->finish();
        if (!files.empty() && in_member_order(files))
            kelomanager::write_block_index_file(index_path, block_index_of(output, starts));
    } catch (...) {
        std::error_code ec;
        fs::remove(output, ec);
        fs::remove(index_path, ec);
        throw;
    }
}

}  // namespace kelopack

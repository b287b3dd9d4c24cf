/*
 * Builds a packed executable: the program's bytes are read whole, checked for exactly one unpacked
 * stub marker and marked as packed in memory, then written to a temporary file beside the output.
 * An uncompressed pax tar of the content files follows, sent through write_to_sink, which writes
 * each block to that file and folds it into the payload digest and size. The footer can only be
 * written after the archive is closed, because it records the program's length, the payload's size
 * and the digest. Finally the temporary file replaces the output.
 */
#include "Core/Pack/packed_executable_writer.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "Core/App/utf8_locale.hpp"
#include "Core/FileTools/copy_into_place.hpp"
#include "Core/FileTools/new_file.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/FileTools/raw_file.hpp"
#include "Core/FileTools/replace_file.hpp"
#include "Core/FileTools/tree_files.hpp"
#include "Core/Pack/payload_digest.hpp"
#include "Core/Pack/payload_footer.hpp"
#include "Core/Pack/stub_marker.hpp"
#include "Platform/Os/file_times.hpp"

namespace core::pack {
namespace fs = std::filesystem;
namespace {

using core::filetools::path_to_utf8;

// Appends 1 MiB chunks until readinto gives nullopt or zero bytes, so a file of 0 bytes yields an
// empty vector.
std::vector<std::byte> read_all(const fs::path& path) {
    core::filetools::RawFile file(path);
    std::vector<std::byte> bytes;
    std::vector<std::byte> chunk(1 << 20);
    while (const auto n = file.readinto(chunk)) {
        if (*n == 0) break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(*n));
    }
    return bytes;
}

// The payload's bytes go to the output file and into the digest as the tar writer hands them on.
struct PayloadSink {
    // A reference to the output file, so the sink must not outlive it; every payload byte lands
    // there after the program's bytes.
    core::filetools::NewFile& file;
    PayloadDigest digest;
    // Counts every byte that libarchive hands on, padding included, and becomes the footer's
    // payload size.
    std::uint64_t size = 0;
};

// This is libarchive's write callback, and an exception must not unwind through the C library. A
// failed write is therefore stored as the archive's error text with EIO and -1 is returned, and
// check() later reports that text.
la_ssize_t write_to_sink(archive* a, void* client, const void* buffer, size_t length) {
    auto& sink = *static_cast<PayloadSink*>(client);
    try {
        const std::span data(static_cast<const std::byte*>(buffer), length);
        sink.file.write(data);
        sink.digest.update(data);
        sink.size += length;
        return static_cast<la_ssize_t>(length);
    } catch (const std::exception& e) {
        archive_set_error(a, EIO, "%s", e.what());
        return -1;
    }
}

struct ArchiveWriteFree {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// ARCHIVE_WARN and ARCHIVE_OK both pass; only lower codes (ARCHIVE_FAILED, ARCHIVE_FATAL) throw.
void check(archive* a, int r, const std::string& what) {
    if (r < ARCHIVE_WARN)
        throw std::runtime_error(what + ": " + (archive_error_string(a) ? archive_error_string(a) : "unknown error"));
}

// Only owner bits decide. For example, 0600 gives 0644, and 0555 gives 0755 with the write bits
// cleared, which is 0555.
unsigned member_mode(fs::perms perms) {
    unsigned mode = (perms & fs::perms::owner_exec) != fs::perms::none ? 0755 : 0644;
    if ((perms & fs::perms::owner_write) == fs::perms::none) mode &= ~0222u;
    return mode;
}

void add_member(archive* a, const fs::path& source, const std::string& name) {
    core::filetools::RawFile in(source);
    const auto size = in.regular_file_size();
    if (!size) throw std::runtime_error("Not a regular file: " + path_to_utf8(source));
    // Asked of the system itself: the standard library of the Windows build keeps whole seconds.
    const auto mtime = platform::os::read_file_mtime(source);
    // The unique_ptr frees the entry on every path out, thrown errors included.
    const std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    archive_entry_update_pathname_utf8(entry.get(), name.c_str());
    // The tar writer insists on the name in the C library's character type as well. Windows has
    // no UTF-8 one in its C runtime, so there a name with characters beyond Latin-1 cannot be
    // written; say so instead of the library's puzzling "without pathname".
    if (!archive_entry_pathname(entry.get()))
        throw std::runtime_error("Cannot add " + name +
                                 ": this system can pack only names whose characters are all within Latin-1");
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), static_cast<mode_t>(member_mode(fs::status(source).permissions())));
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(*size));
    archive_entry_set_mtime(entry.get(), mtime.seconds, static_cast<long>(mtime.nanoseconds));
    // Owner ids are always 0, so the packer's own user is not recorded.
    archive_entry_set_uid(entry.get(), 0);
    archive_entry_set_gid(entry.get(), 0);
    // The header fixes the member's size at what was measured before reading, so the data written
    // must match it.
    check(a, archive_write_header(a, entry.get()), "Cannot add " + name);
    std::vector<std::byte> buffer(1 << 20);
    std::uint64_t total = 0;
    while (const auto n = in.readinto(buffer)) {
        if (*n == 0) break;
        // check with ARCHIVE_FATAL always throws, carrying the library's error text.
        if (archive_write_data(a, buffer.data(), *n) < 0) check(a, ARCHIVE_FATAL, "Cannot add " + name);
        total += *n;
    }
    // A file that grew or shrank after its size was taken gives a different total than the size in
    // the header.
    if (total != *size) throw std::runtime_error(path_to_utf8(source) + " changed while it was being packed");
    check(a, archive_write_finish_entry(a), "Cannot add " + name);
}

}  // namespace

PackedExecutable write_packed_executable(const fs::path& program, const fs::path& content_dir,
                                         const std::string& member_dir, const fs::path& output) {
    core::app::use_utf8_character_type();  // names outside ASCII pass through it
    std::vector<std::byte> bytes = read_all(program);
    std::size_t marker = 0;
    try {
        // find_stub_marker's message is written to follow "<program> is ", for example "not a
        // program made for packing".
        marker = find_stub_marker(bytes);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path_to_utf8(program) + " is " + e.what());
    }
    if (marked_packed(bytes, marker))
        throw std::runtime_error(path_to_utf8(program) + " is a packed executable already");
    // Only the in-memory copy is marked; the program file itself stays as it was.
    mark_packed(bytes, marker);
    // The listing and the marker checks both come before any file is created, so a refused program
    // leaves nothing behind.
    const auto files = core::filetools::regular_files_below(content_dir);

    fs::path out_dir = output.parent_path();
    // A bare file name has an empty parent, and "." keeps the temporary file in the same directory
    // as the output, so the final replace is a rename within one directory.
    if (out_dir.empty()) out_dir = ".";
    core::filetools::NewFile file(out_dir / core::filetools::detail::copy_temp_name(), 0755);
    file.write(bytes);
    PayloadSink sink{file, {}, 0};
    {
        // The writer is freed at the end of this block, before the footer is written.
        const std::unique_ptr<archive, ArchiveWriteFree> a(archive_write_new());
        if (!a) throw std::runtime_error("Cannot allocate an archive writer");
        // Full pax headers: restricted ones drop the nanoseconds of modification times.
        check(a.get(), archive_write_set_format_pax(a.get()), "Cannot set the payload's format");
        archive_write_add_filter_none(a.get());
        // A value of 1 keeps the last block unpadded, so the payload ends where the tar's own end
        // blocks end.
        archive_write_set_bytes_in_last_block(a.get(), 1);
        // The sink is the client data; no open or close callbacks are needed because the NewFile
        // is already open.
        check(a.get(), archive_write_open(a.get(), &sink, nullptr, write_to_sink, nullptr),
              "Cannot write " + path_to_utf8(output));
        // Member names always use "/" under member_dir, whatever the platform's separator.
        for (const auto& rel : files) add_member(a.get(), content_dir / rel, member_dir + "/" + rel.str());
        // Closing writes the end-of-archive blocks through the sink, so sink.size and the digest
        // are final only after this call.
        check(a.get(), archive_write_close(a.get()), "Cannot finish the payload of " + path_to_utf8(output));
    }
    // The offset is bytes.size(): the payload starts right after the copied program.
    file.write(encode_footer({bytes.size(), sink.size, sink.digest.value()}));
    file.close();
    std::error_code ec;
    // replace_file reports through ec, which is rethrown with both paths named.
    core::filetools::replace_file(file.path(), output, ec);
    if (ec) throw fs::filesystem_error("cannot move file into place", file.path(), output, ec);
    // keep() is called only after the move succeeded.
    file.keep();
    return {sink.size, files.size()};
}

}  // namespace core::pack

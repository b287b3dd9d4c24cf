/*
 * Replaces the bytes [from, to) of a file in a way that a crash at any point can be recovered
 * from. The new tail, which is the replacement plus the old bytes after `to`, is first written to
 * a journal next to the file. It is then applied by truncating the file at `from` and appending
 * the tail, and then the journal is removed. recover_bz2_splice reapplies a complete journal and
 * drops an incomplete one, telling the two apart by the trailer, which records the offset and the
 * tail length.
 */
#include "Core/Logging/bz2_file_splice.hpp"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "Core/FileTools/with_suffix.hpp"
#include "Platform/Os/open_file.hpp"
#include "Platform/Os/path_text.hpp"
#include "Platform/Value/value.hpp"

namespace core::logging {
namespace fs = std::filesystem;
namespace {

// The journal ends with this magic text, the offset the new tail belongs at and the tail's
// length, so that a journal cut short by a killed process is recognised as incomplete.
constexpr std::string_view JOURNAL_MAGIC = "KELOSPLC";
// The trailer holds the 8-byte magic text and then two 64-bit numbers of 8 bytes each.
constexpr std::size_t TRAILER_SIZE = 24;

using File = platform::os::UniqueFile;

[[noreturn]] void throw_errno(int error, const std::string& what, const fs::path& path) {
    throw std::system_error(error, std::generic_category(),
                            what + " " + platform::quote_text(platform::os::path_to_utf8(path)));
}

File open_or_throw(const fs::path& path, const char* mode, const char* what) {
    File f(platform::os::open_file(path, mode));
    if (!f) throw_errno(errno, what, path);
    return f;
}

// The file is taken by value, so it is closed on every path. fclose's result is checked because
// buffered data may fail only when it is flushed.
void write_or_throw(File f, const fs::path& path, std::string_view data) {
    if (std::fwrite(data.data(), 1, data.size(), f.get()) != data.size()) throw_errno(errno, "cannot write", path);
    if (std::fclose(f.release()) != 0) throw_errno(errno, "cannot write", path);
}

void put_u64(std::string& out, std::uint64_t v) {
    // Numbers are written lowest byte first; for example, 0x0102 gives the bytes 02 01 00 00 00 00
    // 00 00.
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint64_t get_u64(std::string_view in) {
    std::uint64_t v = 0;
    // Reads back what put_u64 wrote, from the last byte to the first.
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[static_cast<std::size_t>(i)]);
    return v;
}

void remove_journal(const fs::path& journal) {
    std::error_code ec;
    fs::remove(journal, ec);
    if (!ec) return;
    // A journal left in place would be applied again at the next start, over records written
    // after it: emptied, it is recognised as incomplete and dropped instead.
    std::error_code ec2;
    fs::resize_file(journal, 0, ec2);
    // The error reported is the one from removing the journal, not from emptying it.
    if (ec2) throw fs::filesystem_error("cannot remove the journal", journal, ec);
}

void apply(const fs::path& path, const fs::path& journal, std::uint64_t from, std::string_view tail) {
    // Truncating first makes applying repeatable: a file that was partly or fully appended before
    // a crash is cut back to `from` before the tail is written again.
    if (fs::file_size(path) > from) fs::resize_file(path, from);
    write_or_throw(open_or_throw(path, "ab", "cannot append to"), path, tail);
    // The journal is removed only after the append succeeded, so a throw above leaves it in place
    // for recovery.
    remove_journal(journal);
}

}  // namespace

std::string read_file_bytes(const fs::path& path, std::uint64_t from, std::uint64_t to) {
    // errno is cleared so a stale value is not reported; ifstream need not set it, hence the EIO
    // fallback.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw_errno(errno != 0 ? errno : EIO, "cannot read", path);
    std::string data(static_cast<std::size_t>(to - from), '\0');
    in.seekg(static_cast<std::streamoff>(from));
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    // A short read at the end of the file means the file is too short; only a stream with badbit
    // set reports an error number.
    if (static_cast<std::size_t>(in.gcount()) != data.size()) {
        if (in.bad()) throw_errno(errno != 0 ? errno : EIO, "cannot read", path);
        throw std::runtime_error(platform::quote_text(platform::os::path_to_utf8(path)) + " is shorter than expected");
    }
    return data;
}

void write_file_bytes(const fs::path& path, std::string_view data) {
    try {
        write_or_throw(open_or_throw(path, "wb", "cannot create"), path, data);
    } catch (...) {
        std::error_code ec;
        fs::remove(path, ec);
        throw;
    }
}

fs::path splice_journal_path(const fs::path& path) { return filetools::with_suffix(path, ".journal"); }

std::string bz2_splice_journal(std::uint64_t from, std::string_view new_tail) {
    std::string journal;
    journal.reserve(new_tail.size() + TRAILER_SIZE);
    journal += new_tail;
    journal += JOURNAL_MAGIC;
    put_u64(journal, from);
    // The tail length lets recovery check that the journal was written to its end: in a journal
    // that was cut short, the last 24 bytes are tail bytes, not this number.
    put_u64(journal, new_tail.size());
    return journal;
}

void splice_bz2_file(const fs::path& path, std::uint64_t from, std::uint64_t to, std::string_view replacement) {
    const std::uint64_t size = fs::file_size(path);
    // As an example, in a 1 000-byte file with from 200 and to 500, the result is bytes [0, 200),
    // then the replacement, then the old bytes [500, 1000).
    if (from > to || to > size)
        throw std::logic_error("splice range beyond the end of " + platform::os::path_to_utf8(path));
    const std::string new_tail = std::string(replacement) + read_file_bytes(path, to, size);
    const fs::path journal = splice_journal_path(path);
    // The journal is complete on disk before the file changes, so the splice can be redone from it
    // after any later crash.
    write_file_bytes(journal, bz2_splice_journal(from, new_tail));
    apply(path, journal, from, new_tail);
}

bool recover_bz2_splice(const fs::path& path) {
    const fs::path journal = splice_journal_path(path);
    std::error_code ec;
    const std::uint64_t size = fs::file_size(journal, ec);
    // When the journal's size cannot be read, there is nothing to recover.
    if (ec) return false;  // no journal
    const std::string data = read_file_bytes(journal, 0, size);
    const std::string_view trailer =
        std::string_view(data).substr(data.size() >= TRAILER_SIZE ? data.size() - TRAILER_SIZE : 0);
    const bool complete = trailer.size() == TRAILER_SIZE && trailer.substr(0, 8) == JOURNAL_MAGIC &&
                          get_u64(trailer.substr(16)) == data.size() - TRAILER_SIZE;
    // With no file to splice into, the journal has no target and is dropped.
    if (!complete || !fs::exists(path)) {
        remove_journal(journal);
        return false;
    }
    // The offset is read from bytes 8 to 16 of the trailer, and the tail is everything before the
    // trailer.
    apply(path, journal, get_u64(trailer.substr(8)), std::string_view(data).substr(0, data.size() - TRAILER_SIZE));
    return true;
}

}  // namespace core::logging

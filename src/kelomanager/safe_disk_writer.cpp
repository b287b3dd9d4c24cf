#include "kelomanager/safe_disk_writer.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <system_error>

#include "Core/FileTools/path_text.hpp"
#include "Core/FileTools/replace_file.hpp"
#include "kelomanager/archive_reader.hpp"
#include "kelomanager/file_paths.hpp"

namespace kelomanager {
namespace fs = std::filesystem;
namespace {

constexpr int SECURE_FLAGS = ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                             ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS |
                             // removes a symbolic link that stands where a directory belongs
                             ARCHIVE_EXTRACT_UNLINK;

std::string error_text(archive* a) {
    const char* text = archive_error_string(a);
    return text ? text : "unknown error";
}

// Names come from manifests and archives; only plain relative names below the destination pass.
void check_name(const std::string& name) {
    if (name.empty()) throw MemberWriteError("Empty member name");
    if (name.front() == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
        throw MemberWriteError("Refusing to write outside the destination: " + name);
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "." || part == "..")
            throw MemberWriteError("Refusing to write outside the destination: " + name);
        start = end + 1;
    }
}

struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// Removes the temporary file unless the member was renamed into place.
class TempFileGuard {
public:
    explicit TempFileGuard(fs::path path) : path_(std::move(path)) {}
    ~TempFileGuard() {
        if (!committed_) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    void commit() { committed_ = true; }

private:
    fs::path path_;
    bool committed_ = false;
};

}  // namespace

void SafeDiskWriter::WriterFree::operator()(archive* a) const { archive_write_free(a); }

std::string SafeDiskWriter::temp_name(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return "." + name + TEMP_SUFFIX;
    return name.substr(0, slash + 1) + "." + name.substr(slash + 1) + TEMP_SUFFIX;
}

SafeDiskWriter::SafeDiskWriter(const fs::path& dest, bool restore_times)
    : previous_dir_(fs::current_path()), writer_(archive_write_disk_new()) {
    if (!writer_) throw std::runtime_error("Cannot allocate an archive writer");
    archive_write_disk_set_options(writer_.get(), SECURE_FLAGS | (restore_times ? ARCHIVE_EXTRACT_TIME : 0));
    fs::create_directories(dest);
    // The secure checks refuse absolute names, so members are written relative to the destination.
    fs::current_path(dest);
}

SafeDiskWriter::~SafeDiskWriter() {
    // Closing applies the deferred directory attributes; it must happen inside the destination.
    writer_.reset();
    std::error_code ec;
    fs::current_path(previous_dir_, ec);
}

std::uintmax_t SafeDiskWriter::write_file(archive* reader, archive_entry* entry, const std::string& name,
                                          const BeforeRename& before_rename) {
    check_name(name);
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr)
        throw MemberWriteError("Not a regular file in the archive");
    const std::string temp = temp_name(name);
    // Names are UTF-8 text; on Windows a path made straight from a std::string would read it
    // in the ANSI code page.
    const fs::path temp_path = core::filetools::utf8_to_path(temp);
    const std::unique_ptr<archive_entry, EntryFree> out(archive_entry_clone(entry));
    if (!out) throw MemberWriteError("Out of memory");
    set_entry_path(out.get(), temp_path);
    archive_entry_set_perm(out.get(), archive_entry_perm(entry) & 0777);

    archive* w = writer_.get();
    if (archive_write_header(w, out.get()) < ARCHIVE_WARN) {
        const std::string text = error_text(w);
        archive_write_finish_entry(w);
        throw MemberWriteError(text);
    }
    TempFileGuard guard(temp_path);
    std::uintmax_t written = 0;
    for (;;) {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(reader, &block, &size, &offset);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) {
            archive_write_finish_entry(w);
            throw ArchiveReadError(error_text(reader));
        }
        if (archive_write_data_block(w, block, size, offset) < ARCHIVE_WARN) {
            const std::string text = error_text(w);
            archive_write_finish_entry(w);
            throw MemberWriteError(text);
        }
        written += size;
    }
    if (archive_write_finish_entry(w) < ARCHIVE_WARN) throw MemberWriteError(error_text(w));
    if (before_rename) before_rename(temp);
    std::error_code ec;
    core::filetools::replace_file(temp_path, core::filetools::utf8_to_path(name), ec);
    if (ec) throw MemberWriteError("Cannot move " + temp + " to " + name + ": " + ec.message());
    guard.commit();
    return written;
}

void SafeDiskWriter::write_directory(archive_entry* entry, const std::string& name) {
    check_name(name);
    const std::unique_ptr<archive_entry, EntryFree> out(archive_entry_clone(entry));
    if (!out) throw MemberWriteError("Out of memory");
    set_entry_path(out.get(), core::filetools::utf8_to_path(name));
    archive_entry_set_perm(out.get(), archive_entry_perm(entry) & 0777);
    archive* w = writer_.get();
    const int r = archive_write_header(w, out.get());
    const std::string text = r < ARCHIVE_WARN ? error_text(w) : std::string();
    archive_write_finish_entry(w);
    if (r < ARCHIVE_WARN) throw MemberWriteError(text);
}

}  // namespace kelomanager

#include "Core/Pack/packed_payload.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/App/utf8_locale.hpp"
#include "Core/FileTools/make_dirs_below.hpp"
#include "Core/FileTools/new_file.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/Pack/payload_digest.hpp"
#include "Core/interrupt.hpp"

namespace core::pack {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t CHUNK = 1 << 20;

[[noreturn]] void damaged(const fs::path& file, const std::string& why) {
    throw DamagedPackageError(core::filetools::native_text(file) + " is damaged: " + why);
}

const char* const ALTERED = " (the file is incomplete or was altered; get it again)";

[[noreturn]] void refuse(const fs::path& file, const std::string& member, const std::string& why) {
    damaged(file, "its payload holds " + core::filetools::quote_repr(member) + ", " + why);
}

[[noreturn]] void read_failed(archive* a, const fs::path& file) {
    core::check_interrupt();  // a read that failed because of a user break is the break
    const char* text = archive_error_string(a);
    damaged(file, std::string("its payload cannot be read: ") + (text ? text : "unknown error"));
}

// The file ended before the payload did (it shrank after its footer was read).
struct PayloadCutShort : std::runtime_error {
    PayloadCutShort() : std::runtime_error("the file ends inside its payload") {}
};

// Reads the payload's bytes in order, never past its end, and digests what it hands on.
class PayloadStream {
public:
    PayloadStream(core::filetools::RawFile& file, const PayloadFooter& footer)
        : file_(file), remaining_(footer.size), buffer_(CHUNK) {
        file_.seek(footer.offset);
    }
    /// The next bytes, empty at the end of the payload. A file that ends early throws
    /// PayloadCutShort; a read error, std::filesystem::filesystem_error.
    std::span<const std::byte> next() {
        if (remaining_ == 0) return {};
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, buffer_.size()));
        const auto got = file_.readinto(std::span(buffer_).first(want)).value_or(0);
        if (got == 0) throw PayloadCutShort();
        remaining_ -= got;
        const std::span<const std::byte> data(buffer_.data(), got);
        digest_.update(data);
        return data;
    }
    std::uint64_t digest() const { return digest_.value(); }

private:
    core::filetools::RawFile& file_;
    std::uint64_t remaining_;
    std::vector<std::byte> buffer_;
    PayloadDigest digest_;
};

// libarchive calls this for every chunk; it cannot throw through libarchive, so a failure,
// a user break included, fails the read and the caller turns it back into the error.
la_ssize_t read_payload(archive* a, void* client, const void** buffer) {
    if (core::interrupt_requested()) {
        archive_set_error(a, EINTR, "User break");
        return ARCHIVE_FATAL;
    }
    try {
        const auto data = static_cast<PayloadStream*>(client)->next();
        *buffer = data.data();
        return static_cast<la_ssize_t>(data.size());
    } catch (const std::exception& e) {
        archive_set_error(a, EIO, "%s", e.what());
        return ARCHIVE_FATAL;
    }
}

struct ArchiveReadFree {
    void operator()(archive* a) const { archive_read_free(a); }
};

// The components of a member name that stays below the destination, or nullopt.
std::optional<std::vector<std::string>> plain_components(std::string name) {
    if (name.ends_with('/')) name.pop_back();
    if (name.empty() || name.front() == '/') return std::nullopt;
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        parts.push_back(std::move(part));
        if (end == name.size()) return parts;
        start = end + 1;
    }
}

// The longest name component that every file system the installer runs on takes (255 bytes on
// POSIX systems, 255 UTF-16 units on Windows, which are never fewer than the UTF-8 bytes / 3).
constexpr std::size_t MAX_PAYLOAD_COMPONENT_BYTES = 255;

// What the payload has placed so far, so that members that cannot all be there (a name listed
// twice, a file below a file) are found as the damage they are, before the disk says "File
// exists" about a directory no one else writes to.
class PayloadLayout {
public:
    /// Why `parts` cannot be placed as a file (`is_dir` false) or a directory, or nothing.
    std::optional<std::string> conflict(const std::vector<std::string>& parts, bool is_dir) {
        std::string path;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].size() > MAX_PAYLOAD_COMPONENT_BYTES)
                return "a name longer than " + std::to_string(MAX_PAYLOAD_COMPONENT_BYTES) + " bytes";
            path += (i == 0 ? "" : "/") + parts[i];
            const bool last = i + 1 == parts.size();
            const auto [at, added] = kinds_.try_emplace(path, last ? is_dir : true);
            if (added) continue;
            if (!at->second) return last ? "listed twice" : "below a file of the same payload";
            if (last && !is_dir) return "a file where the payload has a directory";
        }
        return std::nullopt;
    }

private:
    std::unordered_map<std::string, bool> kinds_;  // every path placed: true for a directory
};

}  // namespace

PackedPayload::PackedPayload(fs::path file) : path_(std::move(file)), file_(path_) {
    const std::uint64_t size = file_.regular_file_size().value_or(0);
    std::array<std::byte, FOOTER_SIZE> tail{};
    std::optional<PayloadFooter> footer;
    if (size >= FOOTER_SIZE) {
        file_.seek(size - FOOTER_SIZE);
        std::size_t got = 0;
        while (got < tail.size()) {
            const auto n = file_.readinto(std::span(tail).subspan(got)).value_or(0);
            if (n == 0) break;
            got += n;
        }
        if (got == tail.size()) footer = decode_footer(tail);
    }
    if (!footer) damaged(path_, std::string("it carries no payload") + ALTERED);
    if (!footer_fits(*footer, size)) damaged(path_, std::string("its footer does not fit the file") + ALTERED);
    footer_ = *footer;

    PayloadStream stream(file_, footer_);
    for (;;) {
        core::check_interrupt();
        std::span<const std::byte> data;
        try {
            data = stream.next();
        } catch (const PayloadCutShort& e) {
            damaged(path_, e.what() + std::string(ALTERED));
        }
        if (data.empty()) break;
    }
    if (stream.digest() != footer_.digest)
        damaged(path_, std::string("its payload does not match its digest") + ALTERED);
}

void PackedPayload::unpack_into(const fs::path& dest) {
    core::app::use_utf8_character_type();  // member names are UTF-8
    PayloadStream stream(file_, footer_);
    const std::unique_ptr<archive, ArchiveReadFree> a(archive_read_new());
    if (!a) throw std::bad_alloc();
    archive_read_support_format_tar(a.get());
    if (archive_read_open(a.get(), &stream, nullptr, read_payload, nullptr) != ARCHIVE_OK) read_failed(a.get(), path_);
    PayloadLayout layout;
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) read_failed(a.get(), path_);
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const std::string name = utf8 ? utf8 : "";
        const auto parts = plain_components(name);
        if (!parts) refuse(path_, name, "a name that leads outside its directory");
        const auto type = archive_entry_filetype(entry);
        if (const auto conflict = layout.conflict(*parts, type == AE_IFDIR)) refuse(path_, name, *conflict);
        if (type == AE_IFDIR) {
            core::filetools::make_dirs_below(dest, *parts);
            continue;
        }
        if (type != AE_IFREG || archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr)
            refuse(path_, name, "which is neither a file nor a directory");
        if (archive_entry_sparse_count(entry) > 0) refuse(path_, name, "a sparse file");
        if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0 ||
            static_cast<std::uint64_t>(archive_entry_size(entry)) > footer_.size)
            refuse(path_, name, "whose size does not fit the payload");

        core::filetools::make_dirs_below(dest, std::span(*parts).first(parts->size() - 1));
        fs::path target = dest;
        for (const auto& part : *parts) target /= core::filetools::utf8_to_path(part);
        const unsigned mode = static_cast<unsigned>(archive_entry_perm(entry) & 0777);
        core::filetools::NewFile file(target, mode | 0400);
        // The blocks lie in the payload stream's own buffer: nothing is copied on the way.
        std::uint64_t written = 0;
        for (;;) {
            core::check_interrupt();
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            const int status = archive_read_data_block(a.get(), &block, &size, &offset);
            if (status == ARCHIVE_EOF) break;
            if (status < ARCHIVE_OK) read_failed(a.get(), path_);
            if (offset < 0 || static_cast<std::uint64_t>(offset) != written) refuse(path_, name, "a sparse file");
            file.write(std::span(static_cast<const std::byte*>(block), size));
            written += size;
        }
        if (archive_entry_mtime_is_set(entry))
            file.set_mtime(archive_entry_mtime(entry), static_cast<std::uint32_t>(archive_entry_mtime_nsec(entry)));
        file.close();
        file.keep();
        if ((mode & 0200) == 0)
            fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
    }
    // The rest of the payload (the tar's padding) counts for the digest as well.
    try {
        while (!stream.next().empty()) core::check_interrupt();
    } catch (const PayloadCutShort& e) {
        damaged(path_, e.what() + std::string(ALTERED));
    }
    if (stream.digest() != footer_.digest)
        damaged(path_, std::string("its payload changed while it was unpacked") + ALTERED);
}

}  // namespace core::pack

#include "kelomanager/safe_disk_writer.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <random>
#include <system_error>

#include "Core/FileTools/copy_into_place.hpp"
#include "Core/FileTools/dir_handle.hpp"
#include "Core/FileTools/file_times.hpp"
#include "Core/FileTools/new_file.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/FileTools/replace_file.hpp"
#include "Core/digest.hpp"
#include "Platform/Os/file_error.hpp"
#include "fmt/format.h"
#include "kelomanager/archive_reader.hpp"
#include "kelomanager/destination_lock.hpp"
#include "kelomanager/file_info.hpp"
#include "kelomanager/local_time.hpp"

namespace kelomanager {
namespace fs = std::filesystem;
namespace {

// The system's reason alone ("No space left on device"), without the library's wrapping.
std::string reason(const std::error_code& ec) {
    std::string text = ec.message();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Names come from manifests and archives; only plain relative names below the destination
// pass, and none that the manager keeps for itself there.
std::vector<std::string> split_name(const std::string& name) {
    if (name.empty()) throw MemberWriteError("Empty member name");
    if (name.front() == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
        throw MemberWriteError("Refusing to write outside the destination: " + name);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            throw MemberWriteError("Refusing to write outside the destination: " + name);
        parts.push_back(std::move(part));
        start = end + 1;
    }
    if (SafeDiskWriter::is_temp_name(parts.back()) ||
        (parts.size() == 1 && equals_ignoring_ascii_case(parts.back(), LOCK_FILE_NAME)))
        throw MemberWriteError("The name is kept for the manager's own files: " + name);
    return parts;
}

// 64 random bits, so that no two runs (nor two writers of one run) share temporary names.
std::string random_run_id() {
    std::random_device device;
    const std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return fmt::format("{:016x}", bits);
}

std::string size_mismatch(std::uint64_t expected, std::uint64_t found) {
    return fmt::format("Expected {} bytes, found {}", expected, found);
}

void close_written(core::filetools::NewFile& file) {
    try {
        file.close();
    } catch (const fs::filesystem_error& e) {
        throw MemberWriteError("Write failed: " + reason(e.code()));
    }
}

}  // namespace

bool SafeDiskWriter::is_temp_name(std::string_view filename) { return core::filetools::is_temp_name(filename); }

SafeDiskWriter::SafeDiskWriter(fs::path dest, bool restore_times, Leftovers leftovers)
    : dest_(std::move(dest)),
      restore_times_(restore_times),
      leftovers_(leftovers),
      run_id_(random_run_id()),
      dirs_(dest_, core::filetools::DirCursor::Missing::make) {
    fs::create_directories(dest_);
}

const core::filetools::DirHandle& SafeDiskWriter::prepare_directory(const std::vector<std::string>& parts) {
    // Each directory is made or opened once, component by component and never through a link,
    // and stays open while the members stay in it: files are then made and renamed through
    // it, so that a link put on the way meanwhile changes nothing.
    const std::vector<std::string_view> components(parts.begin(), parts.end());
    const core::filetools::DirHandle* dir = nullptr;
    try {
        dir = dirs_.enter(components);
    } catch (const fs::filesystem_error& e) {
        throw MemberWriteError("Cannot create directory " + core::filetools::path_to_utf8(e.path1()) + ": " +
                               reason(e.code()));
    }
    if (leftovers_ == Leftovers::remove) {
        std::string key;
        for (const auto& part : parts) key += part + "/";
        if (swept_.insert(key).second) core::filetools::remove_temp_leftovers(dir->path());
    }
    return *dir;
}

std::string SafeDiskWriter::next_temp_name() {
    // Short, whatever the length of the final name, so that every name the system allows can be written.
    return "." + run_id_ + "." + std::to_string(temp_count_++) + std::string(TEMP_SUFFIX);
}

std::uintmax_t SafeDiskWriter::write_file(ArchiveReader& reader, archive_entry* entry, const std::string& name,
                                          const ExpectedContent* expected, const BeforeRename& before_rename) {
    last_written_.reset();
    std::vector<std::string> parts = split_name(name);
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr)
        throw MemberWriteError("Not a regular file in the archive");
    // A member that announces another size than the manifest's is not read at all.
    if (expected && archive_entry_size_is_set(entry) &&
        static_cast<std::uint64_t>(archive_entry_size(entry)) != expected->size)
        throw MemberWriteError(fmt::format("The manifest lists {} bytes, the archive holds {}", expected->size,
                                           archive_entry_size(entry)));
    const std::string filename = parts.back();
    parts.pop_back();
    const core::filetools::DirHandle& dir = prepare_directory(parts);

    const unsigned mode = static_cast<unsigned>(archive_entry_perm(entry) & 0777);
    std::optional<core::filetools::NewFile> file;
    // A name that nothing has yet is written in place: there is no file to keep whole meanwhile,
    // and a rename costs as much again as making the file. Any failure removes it; only a killed
    // run can leave it part-written, and the next run's check finds it by its size or digest. A
    // name that something has is replaced through a temporary name. (A caller that looks at
    // the temporary file before the rename gets one always.)
    bool in_place = false;
    if (!before_rename) {
        try {
            file.emplace(dir, filename, mode ? mode : 0644);
            in_place = true;
        } catch (const fs::filesystem_error&) {
            // Taken, or not to be made there: the temporary name below says why when it fails too.
        }
    }
    const std::string temp_name = in_place ? std::string() : next_temp_name();
    try {
        if (!file) file.emplace(dir, temp_name, mode ? mode : 0644);
    } catch (const fs::filesystem_error& e) {
        throw MemberWriteError("Cannot create a temporary file in " + core::filetools::path_to_utf8(dir.path()) + ": " +
                               reason(e.code()));
    }
    const auto digest = expected ? core::new_digest(HASH_ALGORITHM) : nullptr;
    std::uint64_t written = 0;
    const auto append = [&](std::span<const std::byte> data) {
        if (expected && data.size() > expected->size - written)
            throw MemberWriteError(
                fmt::format("The archive holds more than the {} bytes the manifest lists", expected->size));
        if (digest) digest->update(data);
        try {
            file->write(data);
        } catch (const fs::filesystem_error& e) {
            throw MemberWriteError("Write failed: " + reason(e.code()));
        }
        written += data.size();
    };
    // A hole of a sparse member: zeros, written out, so that the file is whole on every system.
    const auto fill_to = [&](std::uint64_t offset) {
        static const std::array<std::byte, 65536> zeros{};
        while (written < offset)
            append(std::span(zeros).first(
                static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), offset - written))));
    };
    while (const auto block = reader.next_block()) {
        if (block->offset < written) throw MemberWriteError("The archive's data of this member overlap");
        fill_to(block->offset);
        append(block->data);
        if (!block->damage.empty()) throw MemberWriteError("Damaged data in the archive: " + block->damage);
    }
    // A sparse member that ends in a hole has no block for it.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0)
        fill_to(static_cast<std::uint64_t>(archive_entry_size(entry)));
    if (expected) {
        if (written != expected->size) throw MemberWriteError(size_mismatch(expected->size, written));
        const std::string found = digest->hexdigest();
        if (found != expected->digest)
            throw MemberWriteError("Expected digest " + expected->digest + ", found " + found);
    }
    // The time is set through the open file and read back from it: a time the file system
    // cannot keep fails the member.
    try {
        if (expected && expected->mtime) {
            const std::int64_t us = instant_of(*expected->mtime);
            const std::int64_t seconds = us >= 0 ? us / 1000000 : -((-us + 999999) / 1000000);
            file->set_mtime(seconds, static_cast<std::uint32_t>((us - seconds * 1000000) * 1000));
        } else if (restore_times_ && archive_entry_mtime_is_set(entry)) {
            file->set_mtime(archive_entry_mtime(entry), static_cast<std::uint32_t>(archive_entry_mtime_nsec(entry)));
        }
    } catch (const std::out_of_range& e) {
        throw MemberWriteError(std::string("Cannot set the modification time: ") + e.what());
    } catch (const fs::filesystem_error& e) {
        // The member's name goes before it in every report: the temporary file's path would only puzzle.
        std::string text = platform::os::detail::file_error_text(e);
        if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        throw MemberWriteError(text);
    }
    close_written(*file);
    if (in_place) {
        file->keep();
        last_written_ = file->identity();
        return written;
    }
    std::error_code ec;
    if (before_rename) before_rename(file->path());
    core::filetools::replace_file(dir, temp_name, filename, ec);
    if (ec) throw MemberWriteError("Cannot move the temporary file into place: " + reason(ec));
    file->keep();
    last_written_ = file->identity();
    return written;
}

void SafeDiskWriter::write_directory(archive_entry* entry, const std::string& name) {
    const std::vector<std::string> parts = split_name(name);
    prepare_directory(parts);
    if (restore_times_ && archive_entry_mtime_is_set(entry))
        dir_times_.push_back({name, parts.size(), archive_entry_mtime(entry),
                              static_cast<std::uint32_t>(archive_entry_mtime_nsec(entry))});
}

std::vector<std::pair<std::string, std::string>> SafeDiskWriter::finish() {
    // Writing into a directory changes its time, so the times are set last, children first.
    std::stable_sort(dir_times_.begin(), dir_times_.end(),
                     [](const DirTime& a, const DirTime& b) { return a.depth > b.depth; });
    std::vector<std::pair<std::string, std::string>> failed;
    for (const auto& d : dir_times_) {
        // Directories keep the time to the microsecond, as the rest of the system does.
        const auto when = platform::DateTime::from_unix_microseconds(d.seconds * 1000000 + d.nanoseconds / 1000, 0);
        try {
            core::filetools::set_file_utc_mtime(dest_ / core::filetools::utf8_to_path(d.name), when);
        } catch (const fs::filesystem_error& e) {
            failed.emplace_back(d.name, "Cannot set the modification time: " + reason(e.code()));
        }
    }
    dir_times_.clear();
    return failed;
}

}  // namespace kelomanager

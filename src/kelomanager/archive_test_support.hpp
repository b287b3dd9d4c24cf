#pragma once
// Test fixtures: temporary directories, small files, archives with crafted members.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Core/App/utf8_locale.hpp"
#include "Platform/Os/path_text.hpp"
#include "kelomanager/file_paths.hpp"
#include "support/temp_dir.hpp"

namespace kelomanager::testing {

namespace fs = std::filesystem;

/// The tests' own temporary directory, removed with its contents.
using test_support::TempDir;

inline void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + platform::os::path_to_utf8(path));
}

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Runs a shell command; fails the test when it does not succeed.
inline void shell(const std::string& command) {
    const int rc = std::system(command.c_str());
    ASSERT_EQ(rc, 0) << command;
}

/// `data` compressed to the xz format, in one block (`block_size` 0, as a single-threaded
/// encoder makes it) or in blocks of `block_size` bytes with their sizes in the block headers
/// (as multi-threaded encoders make them).
inline std::string xz_compress(const std::string& data, std::uint64_t block_size = 0) {
    lzma_stream strm = LZMA_STREAM_INIT;
    lzma_ret ret = LZMA_OK;
    if (block_size == 0) {
        ret = lzma_easy_encoder(&strm, 1, LZMA_CHECK_CRC64);
    } else {
        lzma_mt mt{};
        mt.threads = 2;
        mt.block_size = block_size;
        mt.preset = 1;
        mt.check = LZMA_CHECK_CRC64;
        ret = lzma_stream_encoder_mt(&strm, &mt);
    }
    if (ret != LZMA_OK) throw std::runtime_error("cannot start the xz encoder");
    const std::unique_ptr<lzma_stream, void (*)(lzma_stream*)> guard(&strm, lzma_end);
    std::string out;
    char buffer[1 << 16];
    strm.next_in = reinterpret_cast<const std::uint8_t*>(data.data());
    strm.avail_in = data.size();
    do {
        strm.next_out = reinterpret_cast<std::uint8_t*>(buffer);
        strm.avail_out = sizeof buffer;
        ret = lzma_code(&strm, LZMA_FINISH);
        if (ret != LZMA_OK && ret != LZMA_STREAM_END) throw std::runtime_error("xz encoding failed");
        out.append(buffer, sizeof buffer - strm.avail_out);
    } while (ret != LZMA_STREAM_END);
    return out;
}

/// One member of a crafted archive.
struct Member {
    enum Kind { File, Dir, Symlink, Hardlink };
    Member(std::string name_, std::string content_, Kind kind_ = File, std::string link_ = {})
        : name(std::move(name_)), content(std::move(content_)), kind(kind_), link(std::move(link_)) {}
    std::string name;
    std::string content;
    Kind kind;
    std::string link;  // target of a link
};

/// Writes `members` as a tar archive compressed with xz (format "tar.xz"), a 7z archive ("7z")
/// or a 7z archive with the data stored as it is ("7z-stored").
inline void write_archive(const fs::path& path, const std::vector<Member>& members,
                          const std::string& format = "tar.xz") {
    core::app::use_utf8_character_type();  // as kelopack does: names are UTF-8
    const std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
    if (format.starts_with("7z")) {
        archive_write_set_format_7zip(a.get());
        if (format == "7z-stored") archive_write_set_format_option(a.get(), "7zip", "compression", "store");
    } else {
        archive_write_set_format_pax_restricted(a.get());
        archive_write_add_filter_xz(a.get());
    }
    if (archive_write_open_path(a.get(), path) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a.get()));
    for (const auto& m : members) {
        const std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
        archive_entry_update_pathname_utf8(e.get(), m.name.c_str());  // names are UTF-8 on every platform
        archive_entry_set_mtime(e.get(), 1000000000, 0);
        switch (m.kind) {
            case Member::File:
                archive_entry_set_filetype(e.get(), AE_IFREG);
                archive_entry_set_perm(e.get(), 0644);
                archive_entry_set_size(e.get(), static_cast<la_int64_t>(m.content.size()));
                break;
            case Member::Dir:
                archive_entry_set_filetype(e.get(), AE_IFDIR);
                archive_entry_set_perm(e.get(), 0755);
                break;
            case Member::Symlink:
                archive_entry_set_filetype(e.get(), AE_IFLNK);
                archive_entry_set_perm(e.get(), 0777);
                archive_entry_copy_symlink(e.get(), m.link.c_str());
                break;
            case Member::Hardlink:
                archive_entry_set_filetype(e.get(), AE_IFREG);
                archive_entry_copy_hardlink(e.get(), m.link.c_str());
                break;
        }
        if (archive_write_header(a.get(), e.get()) < ARCHIVE_WARN)
            throw std::runtime_error(archive_error_string(a.get()));
        if (m.kind == Member::File && !m.content.empty())
            archive_write_data(a.get(), m.content.data(), m.content.size());
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a.get()));
}

/// Every path below `root` (relative, "/"-separated, sorted), directories with a trailing "/".
inline std::vector<std::string> list_tree(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::u8string text = fs::relative(e.path(), root).generic_u8string();
        std::string rel(text.begin(), text.end());
        if (e.is_directory() && !e.is_symlink()) rel += "/";
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace kelomanager::testing

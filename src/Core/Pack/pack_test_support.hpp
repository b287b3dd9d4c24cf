#pragma once
// For the tests of packed executables: programs made for packing, payloads of any content.
#include <archive.h>
#include <archive_entry.h>
#include <xxhash.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/Pack/payload_footer.hpp"
#include "Core/Pack/stub_marker.hpp"

namespace core::pack::test {

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

/// The bytes of a small program made for packing: some code, the marker, some more.
inline std::string program_bytes() {
    const auto marker = detail::unpacked_marker();
    std::string bytes =
        "\x7f"
        "PROGRAM code before the marker";
    for (const auto b : marker) bytes += static_cast<char>(b);
    return bytes + "data after the marker";
}

/// A packed executable of `program` with exactly `payload` and a footer that seals it.
inline std::string packed(const std::string& program, const std::string& payload) {
    const PayloadFooter footer{program.size(), payload.size(), XXH3_64bits(payload.data(), payload.size())};
    const auto tail = encode_footer(footer);
    std::string out = program + payload;
    for (const auto b : tail) out += static_cast<char>(b);
    return out;
}

/// One tar member as a test wants it, however hostile.
struct Member {
    Member(std::string name_, std::string data_, unsigned type_ = AE_IFREG, std::optional<std::string> link_ = {},
           bool hardlink_ = false)
        : name(std::move(name_)), data(std::move(data_)), type(type_), link(std::move(link_)), hardlink(hardlink_) {}
    std::string name;
    std::string data;
    unsigned type;
    std::optional<std::string> link;  ///< symbolic link target, or hard link target with type AE_IFREG
    bool hardlink;
};

/// An uncompressed pax tar of `members`, written as given.
inline std::string tar_of(const std::vector<Member>& members) {
    std::vector<char> buffer(1 << 20);
    std::size_t used = 0;
    archive* a = archive_write_new();
    archive_write_set_format_pax(a);
    archive_write_add_filter_none(a);
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
    for (const auto& m : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_update_pathname_utf8(e, m.name.c_str());
        archive_entry_set_filetype(e, m.type);
        archive_entry_set_perm(e, 0644);
        if (m.link && m.hardlink) archive_entry_set_hardlink(e, m.link->c_str());
        if (m.link && !m.hardlink) archive_entry_set_symlink(e, m.link->c_str());
        archive_entry_set_size(e, static_cast<la_int64_t>(m.type == AE_IFREG && !m.hardlink ? m.data.size() : 0));
        archive_entry_set_mtime(e, 1000000000, 0);
        archive_write_header(a, e);
        if (m.type == AE_IFREG && !m.hardlink) archive_write_data(a, m.data.data(), m.data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return {buffer.data(), used};
}

}  // namespace core::pack::test

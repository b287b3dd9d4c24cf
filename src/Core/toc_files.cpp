/*
 * Builds, relocates, saves and loads resource lists. gather_files walks a directory tree into a
 * list, and files_placed_in moves every entry's directory below a destination. write_toc_file and
 * read_toc_file turn a list into JSON pairs of texts and back, checking each pair's shape on
 * reading.
 */
#include "Core/toc_files.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "Core/FileTools/path_text.hpp"
#include "Core/FileTools/wildcard.hpp"
#include "Core/json.hpp"

namespace core {

namespace fs = std::filesystem;
using filetools::RelPath;

namespace {
// File streams leave the system's reason in errno.
std::error_code last_error() {
    const int code = errno;
    // Streams need not set errno, so a zero errno still yields a generic I/O error instead of a
    // success code.
    return code != 0 ? std::error_code(code, std::generic_category()) : std::make_error_code(std::errc::io_error);
}
}  // namespace

Toc gather_files(const fs::path& root, std::string_view pattern) {
    Toc toc;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    // A root that cannot be opened, such as one that does not exist, gives an empty list and no
    // error.
    if (ec) return toc;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        // A failure while advancing ends the walk and is raised below with the root's path.
        if (ec) break;
        const fs::directory_entry& entry = *it;
        std::error_code type_ec;
        // is_regular_file follows links, so a link to a file counts, while a dangling link, whose
        // status fails, is skipped.
        if (!entry.is_regular_file(type_ec)) continue;
        if (!filetools::wildcard_match(filetools::path_to_utf8(entry.path().filename()), pattern)) continue;
        // The directory is the file's parent made relative to root, so root/sub/x gives "sub".
        toc.push_back({entry.path(), RelPath(entry.path().parent_path().lexically_relative(root))});
    }
    if (ec) throw fs::filesystem_error("cannot walk directory", root, ec);
    return toc;
}

Toc files_placed_in(const Toc& toc, const RelPath& destination) {
    Toc placed;
    placed.reserve(toc.size());
    for (const TocEntry& entry : toc) placed.push_back({entry.source, destination / entry.directory});
    return placed;
}

void write_toc_file(const Toc& toc, const fs::path& toc_file) {
    platform::List items;
    items.reserve(toc.size());
    for (const TocEntry& entry : toc) {
        items.emplace_back(platform::List{filetools::native_text(entry.source), entry.directory.str()});
    }
    const std::string text = json::dumps(platform::Value(std::move(items)));
    std::ofstream out(toc_file, std::ios::binary | std::ios::trunc);
    // Nothing is written if the open failed; the stream state checked after close then reports
    // open and write failures alike.
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) throw fs::filesystem_error("cannot write TOC file", toc_file, last_error());
}

Toc read_toc_file(const fs::path& toc_file) {
    std::ifstream in(toc_file, std::ios::binary);
    if (!in) throw fs::filesystem_error("cannot read TOC file", toc_file, last_error());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const platform::Value data = json::loads(text);
    if (!data.is_list()) throw std::invalid_argument("TOC file holds " + data.type_name() + ", not a list");
    Toc toc;
    for (const platform::Value& item : data.as_list()) {
        if (!item.is_list() || item.as_list().size() != 2 || !item.as_list()[0].is_text() ||
            !item.as_list()[1].is_text()) {
            throw std::invalid_argument("TOC entry is not a pair of texts: " + item.repr());
        }
        // RelPath rejects a directory that is not relative; the source text is read as UTF-8 into
        // a native path.
        toc.push_back({filetools::utf8_to_path(item.as_list()[0].as_text()), RelPath(item.as_list()[1].as_text())});
    }
    return toc;
}

}  // namespace core

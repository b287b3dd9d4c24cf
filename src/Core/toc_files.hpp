#pragma once
// Resource lists (TOC files): which data files go into a packed executable, and in which
// directory below its resource directory the program finds each of them.
#include <filesystem>
#include <string_view>
#include <vector>

#include "Core/FileTools/rel_path.hpp"

namespace core {

/// A source file as found on disk and the directory, relative to the resource directory, in
/// which the packed executable finds it.
struct TocEntry {
    std::filesystem::path source;
    filetools::RelPath directory;

    friend bool operator==(const TocEntry&, const TocEntry&) = default;
};

using Toc = std::vector<TocEntry>;

/// Every regular file (symbolic links followed) at any depth below `root` whose name matches
/// the wildcard `pattern` (without regard to case; see filetools::wildcard_match), with its path
/// (`root` joined with its relative path) and its directory relative to `root` ("." directly in
/// it). Entries come in the order of the directory walk, unsorted; linked directories are not
/// entered. A root that does not exist gives an empty list.
Toc gather_files(const std::filesystem::path& root, std::string_view pattern = "*");

/// `toc` in the same order with every entry's directory placed below `destination`.
Toc files_placed_in(const Toc& toc, const filetools::RelPath& destination);

/// Writes `toc` to `toc_file`, replacing it: a JSON array (4-space indentation, UTF-8, non-ASCII
/// as it is) of [source path in native form, directory in "/" form] pairs. Throws
/// std::filesystem::filesystem_error when the file cannot be written.
void write_toc_file(const Toc& toc, const std::filesystem::path& toc_file);

/// Reads a TOC file written by `write_toc_file`. Throws std::filesystem::filesystem_error when
/// it cannot be read, core::json::ParseError for invalid JSON, std::invalid_argument when it is
/// not an array of pairs of texts or a directory is not relative.
Toc read_toc_file(const std::filesystem::path& toc_file);

}  // namespace core

/*
 * Turns manifest records into JSON text and files and back. Writing goes through unstructure and a
 * JSON writer with a four-blank indent and ASCII output. Reading first tries the plain pull reader
 * straight into the record, and only when that declines does it parse the whole text into a value
 * tree and convert it with structure. When reading a file, the file's name is added to the
 * messages of parse and match errors.
 */
#include "kelomanager/manifest_file.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Core/FileTools/path_text.hpp"
#include "Platform/Json/json_reader.hpp"
#include "Platform/Json/json_writer.hpp"
#include "Platform/Json/pull_reader.hpp"
#include "kelomanager/manifest_plain_reader.hpp"
#include "kelomanager/manifest_structure.hpp"

namespace kelomanager {
namespace fs = std::filesystem;
using platform::Value;

namespace {

std::string json_text(const Value& value) {
    platform::json::WriteOptions options;
    options.indent = 4;
    options.ensure_ascii = true;
    return platform::json::write(value, options);
}

std::string read_file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw fs::filesystem_error("Cannot read manifest file", path, std::error_code(errno, std::generic_category()));
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw fs::filesystem_error("Cannot read manifest file", path, std::make_error_code(std::errc::io_error));
    return text;
}

void write_file_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // The stream is checked after close, so a failure while flushing the last bytes is reported as
    // well.
    if (!out) throw fs::filesystem_error("Cannot write manifest file", path, std::make_error_code(std::errc::io_error));
}

}  // namespace

std::string to_json(const ArchiveManifest& manifest) { return json_text(unstructure(manifest)); }
std::string to_json(const InstallerManifest& manifest) { return json_text(unstructure(manifest)); }

// Manifests are read twice at most: first in their plain form straight into the records, which
// holds no tree of values and takes any size; a text of any other form, or one that does not
// match its record, is then read again through a tree of values, which takes every form and
// names every problem.
template <class Manifest>
Manifest from_json(std::string_view text) {
    // This pull reader serves only the single-pass attempt; if that yields nothing, the full parse
    // starts over from the same text.
    platform::json::PullReader reader(text);
    if (auto manifest = read_plain_manifest<Manifest>(reader)) return std::move(*manifest);
    return structure<Manifest>(platform::json::parse(text));
}

template <class Manifest>
Manifest read_manifest_file(const fs::path& path) {
    // The same errors, naming the file they come from.
    const std::string where = "Invalid manifest file " + core::filetools::path_to_utf8(path) + ": ";
    {
        // The stream lives only in this block, so the file is closed before the second pass opens
        // it again.
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw fs::filesystem_error("Cannot read manifest file", path,
                                       std::error_code(errno, std::generic_category()));
        // The callback fills the reader's buffer with the next piece of the file and returns how
        // many bytes it got, which is fewer than size once the end is reached.
        platform::json::PullReader reader([&](char* buffer, std::size_t size) {
            in.read(buffer, static_cast<std::streamsize>(size));
            // A hard read error stops reading with a file error instead of passing a short piece
            // on.
            if (in.bad())
                throw fs::filesystem_error("Cannot read manifest file", path,
                                           std::make_error_code(std::errc::io_error));
            return static_cast<std::size_t>(in.gcount());
        });
        if (auto manifest = read_plain_manifest<Manifest>(reader)) return std::move(*manifest);
    }
    // Second pass: the whole file is loaded into memory, since the value tree is parsed from the
    // full text.
    const std::string text = read_file_text(path);
    try {
        return structure<Manifest>(platform::json::parse(text));
    } catch (const platform::json::ParseError& e) {
        // The line and column are kept; only the message gains the file name.
        throw platform::json::ParseError(where + e.what(), e.line(), e.column());
    } catch (const ManifestError& e) {
        throw ManifestError(where + e.what());
    }
}

void write_manifest_file(const fs::path& path, const ArchiveManifest& manifest) {
    write_file_text(path, to_json(manifest));
}
void write_manifest_file(const fs::path& path, const InstallerManifest& manifest) {
    write_file_text(path, to_json(manifest));
}

// Explicit instantiations matching the header's extern declarations, so these templates are
// compiled only here.
template ArchiveManifest from_json<ArchiveManifest>(std::string_view);
template InstallerManifest from_json<InstallerManifest>(std::string_view);
template ArchiveManifest read_manifest_file<ArchiveManifest>(const fs::path&);
template InstallerManifest read_manifest_file<InstallerManifest>(const fs::path&);

}  // namespace kelomanager

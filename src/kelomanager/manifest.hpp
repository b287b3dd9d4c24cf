#pragma once
// The two manifests, "manifest.json": records, their JSON form, reading and writing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Core/FileTools/rel_path.hpp"
#include "Platform/Value/value.hpp"
#include "kelomanager/app_version.hpp"
#include "kelomanager/file_info.hpp"

namespace kelomanager {

inline constexpr const char* MANIFEST_FILE_NAME = "manifest.json";

/// The largest size a manifest records, for one file and for all its files together:
/// 2^53 - 1 bytes, the largest whole number that every JSON reader holds exactly. Sums of
/// sizes therefore never overflow.
inline constexpr std::int64_t MAX_MANIFEST_SIZE = (std::int64_t{1} << 53) - 1;

/// The format of the archive an archive manifest names: "lzma" (tar compressed with xz) or
/// "7zip"; an absent type is null in JSON.
enum class ArchiveType { Lzma, SevenZip };

/// "lzma" or "7zip".
std::string_view archive_type_text(ArchiveType type);

/// The manager's manifest: the archive of the application's binaries and every file in it.
struct ArchiveManifest {
    std::string app_name;
    AppVersion app_version;
    /// Relative to the manifest's directory.
    core::filetools::RelPath archive_file;
    std::optional<ArchiveType> archive_type;
    /// Key: the file's path below the destination, which is also its member name in the archive.
    FileInfos binaries;

    friend bool operator==(const ArchiveManifest&, const ArchiveManifest&) = default;
};

/// The installer's manifest: the manager's files to copy.
struct InstallerManifest {
    std::string parent_app;
    AppVersion app_version;
    /// Key: the file's path below both the installer's source and the destination directory.
    FileInfos binaries;

    friend bool operator==(const InstallerManifest&, const InstallerManifest&) = default;
};

/// A JSON value that does not match a manifest record. The message names the record type and
/// lists every mismatch found, one per line, each with its place ("binaries['a/b'].size").
class ManifestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The conversions of the fields that have no JSON type of their own.

/// A relative path from its text ("/" and "\" both separate). Throws std::invalid_argument for a
/// value that is not a text or a path with a drive or a root.
core::filetools::RelPath structure_rel_path(const platform::Value& value);
/// A path that names a file below the manifest's directory by a plain name that every
/// platform's file system takes as it is written: `structure_rel_path`, and no "..", no control
/// character (NUL included), not empty. Throws std::invalid_argument with the mismatch.
core::filetools::RelPath structure_manifest_path(const platform::Value& value);
/// The path's components joined by "/".
platform::Value unstructure_rel_path(const core::filetools::RelPath& path);
/// An ISO 8601 date-time: YYYY-MM-DD or YYYYMMDD, one separator character, HH:MM, HH:MM:SS or
/// HH:MM:SS.fraction, optional zone "Z", +HH:MM, +HHMM or +HH; without zone, a naive time. A
/// date alone is midnight. Throws std::invalid_argument "Cannot parse {type} (={repr}) as
/// datetime" for a value that is not a text, and for a text of another form.
platform::DateTime structure_datetime_from_iso(const platform::Value& value);
/// "YYYY-MM-DD HH:MM:SS", ".ffffff" when the microseconds are not zero, and the offset as +HH:MM.
platform::Value unstructure_datetime_as_iso(const platform::DateTime& when);

/// The records as JSON values (ordered mappings, keys in field order) and back. Reading
/// requires exactly the record's keys at every level and reports all mismatches together as a
/// ManifestError. Manifest paths (the keys of `binaries` and `archive_file`) must stay below
/// their directory and be plain names: a path with a drive, a root, "..", a control character
/// (NUL included) or no component at all is a mismatch too, and so is a size above
/// MAX_MANIFEST_SIZE or sizes that add up to more.
platform::Value unstructure(const ArchiveManifest& manifest);
platform::Value unstructure(const InstallerManifest& manifest);
template <class Manifest>
Manifest structure(const platform::Value& value);
template <>
ArchiveManifest structure<ArchiveManifest>(const platform::Value& value);
template <>
InstallerManifest structure<InstallerManifest>(const platform::Value& value);

/// The record's JSON text: four blanks per level, one member per line, pure ASCII (\u escapes),
/// no line break at the end.
std::string to_json(const ArchiveManifest& manifest);
std::string to_json(const InstallerManifest& manifest);
/// Parses and converts; throws platform::json::ParseError or ManifestError.
template <class Manifest>
Manifest from_json(std::string_view text);

/// Reads a manifest file; throws std::filesystem::filesystem_error when it cannot be read,
/// platform::json::ParseError or ManifestError when it does not hold the record, their
/// messages beginning "Invalid manifest file {path}: ".
template <class Manifest>
Manifest read_manifest_file(const std::filesystem::path& path);
/// Writes `to_json` of the record; throws std::filesystem::filesystem_error.
void write_manifest_file(const std::filesystem::path& path, const ArchiveManifest& manifest);
void write_manifest_file(const std::filesystem::path& path, const InstallerManifest& manifest);

extern template ArchiveManifest from_json<ArchiveManifest>(std::string_view);
extern template InstallerManifest from_json<InstallerManifest>(std::string_view);
extern template ArchiveManifest read_manifest_file<ArchiveManifest>(const std::filesystem::path&);
extern template InstallerManifest read_manifest_file<InstallerManifest>(const std::filesystem::path&);

}  // namespace kelomanager

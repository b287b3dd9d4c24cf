#pragma once
// The two manifests, "manifest.json": the records of the manager's archive and of the
// installer's files.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Core/FileTools/rel_path.hpp"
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

}  // namespace kelomanager

#pragma once
// The release tool's two jobs: an archive with its manifest, and an installer manifest.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Core/FileTools/rel_path.hpp"
#include "archive_writer.hpp"
#include "kelomanager/app_version.hpp"
#include "kelomanager/manifest.hpp"

namespace kelopack {

/// Every regular file below `dir`, relative to it, sorted by components; `exclude` (relative) is
/// left out. Links are never followed: a symbolic link, FIFO, socket or device anywhere below
/// `dir` throws std::runtime_error naming it.
std::vector<core::filetools::RelPath> list_files(const std::filesystem::path& dir,
                                                 const std::vector<core::filetools::RelPath>& exclude = {});

struct ArchiveJob {
    std::filesystem::path source_dir;
    std::filesystem::path output_dir;
    ArchiveFormat format = ArchiveFormat::TarXz;
    std::string app_name = "Ostrel";
    kelomanager::AppVersion app_version{1, 0, std::nullopt};
    /// Default: "Ostrel.tar.xz" or "Ostrel.7z".
    std::optional<std::string> archive_name;
    XzOptions xz;
};

/// Writes the archive of every file of `source_dir` and `output_dir`/manifest.json describing
/// it (member names = manifest keys, in the same order). Returns the manifest. Before anything
/// is written, the manifest is checked by the manager's own rules (`from_json`): a name the
/// manager would refuse throws std::runtime_error.
kelomanager::ArchiveManifest make_archive(const ArchiveJob& job);

struct InstallerJob {
    std::filesystem::path source_dir;
    std::string parent_app = "Ostrel";
    kelomanager::AppVersion app_version{1, 0, std::nullopt};
    /// With both: the installer program to pack (the plain `install-kelomanager` of a build)
    /// and the one-file installer to write.
    std::optional<std::filesystem::path> stub{};
    std::optional<std::filesystem::path> output{};
};

/// The subdirectory of an installer's resources that holds the manager's files.
inline constexpr const char* INSTALLER_PAYLOAD_DIR = "_velkor";

/// Writes `source_dir`/manifest.json listing every other file below `source_dir`, after the
/// same checks as `make_archive`.
kelomanager::InstallerManifest make_installer_manifest(const InstallerJob& job);

/// Checks that `source_dir` holds a manager as the installer installs it: the manager's
/// executable ("kelomanager" or "kelomanager.exe") and its contents directory with its
/// archive manifest (".kelomanager/_velkor/manifest.json"). Throws std::runtime_error naming
/// what is missing.
void check_manager_dir(const std::filesystem::path& source_dir);

/// The whole job: the installer manifest, and with `stub` and `output` the one-file installer
/// (`stub` carrying every file of `source_dir`, the manifest included, below "_velkor/").
/// Returns the manifest.
kelomanager::InstallerManifest make_installer(const InstallerJob& job);

/// The command line: "archive SOURCE_DIR OUTPUT_DIR [options]" or "installer SOURCE_DIR
/// [options]". Returns the exit status (0 done, 1 failure, 2 usage error); messages go to
/// standard error.
int run(const std::vector<std::string>& args);

}  // namespace kelopack

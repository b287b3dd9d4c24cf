#pragma once
// The installation: the manager's files from the installer's resources into a destination.
#include <filesystem>

#include "Core/Logging/callable_msg_logger_adapter.hpp"

namespace install_kelomanager {

/// The base logger "install-kelomanager", which the installation informs on.
core::logging::CallableMsgLoggerAdapter base_logger();

/// The source directory: the resource directory (`core::get_resource_path` of BIN_DIR_NAME)
/// and its KELOMANAGER_BINARIES_SUBDIR_NAME. In a packed installer the first call checks and
/// unpacks the payload, so a damaged installer fails here, before anything is written.
std::filesystem::path get_bin_dir();

/// Installs the manager into `dest` (as typed or the default; never made absolute, so a
/// relative destination stays relative in the messages): reads the installer manifest of the
/// source directory; creates `dest` with its missing parents; informs "Installing kelomanager
/// with <parent app> <version> in <dest>..."; copies every listed file, in manifest order, each
/// under a temporary name of its directory and renamed into place, keeping the source's times
/// and permission bits (directories below `dest` are made without ever going through a link;
/// the files of a packed installer's own unpacked payload are moved instead where that gives
/// the same file, `core::filetools::move_into_place`); then writes the version file (the manifest's full version, no
/// line break) the same way, so that it announces the new version only once every file is in place; and informs the
/// success and the update script to run next, on two lines. Files the manifest does not list stay. A user break stops
/// between chunks of a copy. Errors other than a damaged installer are not user errors: the command's handler reports
/// them as unexpected.
void install_kelomanager(const std::filesystem::path& dest);

namespace detail {
/// `install_kelomanager` from the source directory `source`. `disposable`: its files are this
/// run's own unpacked copies, which are moved into place rather than copied where that gives
/// the same file.
void install_from(const std::filesystem::path& source, const std::filesystem::path& dest, bool disposable);
}  // namespace detail

}  // namespace install_kelomanager

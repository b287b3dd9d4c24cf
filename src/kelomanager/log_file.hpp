#pragma once
// Where a run of the manager, and an installation, log by default.
#include <filesystem>
#include <optional>
#include <string>

namespace kelomanager {

/// The file a run logs to unless --log-file names another: "logs/kelomanager.log" in the
/// directory that ${EXE_DIR} names (the manager's own; the installation directory while the
/// installer runs, which sets it first). The shipped logging configuration writes to it through
/// ${CLI_LOG_FILENAME}, so that --log-file moves the records. The arguments are those of every
/// log-file function: the application's name (nothing: the manager's), author and version.
std::optional<std::filesystem::path> log_file_in_exe_dir(const std::optional<std::string>& app_name,
                                                         const std::optional<std::string>& app_author,
                                                         const std::optional<std::string>& app_version);

}  // namespace kelomanager

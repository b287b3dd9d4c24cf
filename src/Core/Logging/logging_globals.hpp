#pragma once
// The two process-wide values that logging configurations refer to: the level computed from
// the command line ("ext://Core.Logging.level") and the log file name ("${CLI_LOG_FILENAME}").
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace core::logging {

/// Stores the level text if none is stored yet; later calls change nothing.
void set_logging_level(const std::string& level);
/// The stored level text, if any.
std::optional<std::string> logging_level();

/// Stores the log file name if none is stored yet; without a name, the running executable's
/// path with its last extension replaced by ".log" (added when it has none). Later calls change nothing.
void set_log_filename(const std::optional<std::filesystem::path>& name = std::nullopt);
/// The stored log file name as text, if any.
std::optional<std::string> log_filename();

/// The executable path used by `set_log_filename` without a name; tests replace it.
void set_exe_filename_provider(std::function<std::filesystem::path()> provider);

/// Forgets both values (tests only).
void reset_logging_globals();

}  // namespace core::logging

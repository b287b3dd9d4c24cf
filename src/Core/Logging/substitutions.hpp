#pragma once
// The variables that logging configuration files may use in file names ("${EXE_DIR}",
// "${CLI_LOG_FILENAME}", ...), and the extra ones a program sets before logging is configured.
#include <optional>
#include <string>

#include "Platform/Value/value.hpp"

namespace core::logging {

/// Stores `value` under `name` in the process-wide extra substitutions, replacing an earlier
/// entry, and returns the previous value of that name, or nothing. The installer sets
/// "EXE_DIR" to its destination, so that the manager's logging configuration, which it uses as
/// its own, logs where the installed manager will.
std::optional<std::string> set_substitution(const std::string& name, const std::string& value);

/// The substitution variables, in this order, as an ordered mapping from name to text: HOME,
/// EXE_DIR, USER_DIR, USER_DATA_DIR, USER_CONFIG_DIR, USER_CACHE_DIR, SITE_DATA_DIR,
/// SITE_CONFIG_DIR, USER_LOG_DIR (the platform's directories without any application part),
/// CLI_LOG_FILENAME (the process-wide log file name, empty while none is stored); then APP_NAME
/// when `app_name` is not empty, APP_AUTHOR and APP_VERSION when given and not empty. Paths are
/// in their native form. The extra substitutions are laid over the result: one with the name
/// of a variable replaces its value in its place, the others follow in the order first set.
platform::Mapping _get_substitutions(const std::string& app_name, const std::optional<std::string>& app_author,
                                     const std::optional<std::string>& app_version);

namespace detail {
/// Forgets the extra substitutions; for tests.
void reset_substitutions();
}  // namespace detail

}  // namespace core::logging

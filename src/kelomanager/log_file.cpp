/*
 * Computes the default log file path from the logging substitutions' EXE_DIR.
 */
#include "kelomanager/log_file.hpp"

#include "Core/FileTools/path_text.hpp"
#include "Core/Logging/substitutions.hpp"
#include "kelomanager/program_names.hpp"

namespace kelomanager {

std::optional<std::filesystem::path> log_file_in_exe_dir(const std::optional<std::string>& app_name,
                                                         const std::optional<std::string>& app_author,
                                                         const std::optional<std::string>& app_version) {
    // The substitutions, so that the installer's directory counts once it has set it.
    const platform::Mapping substitutions =
        core::logging::_get_substitutions(app_name.value_or(PROG_NAME), app_author, app_version);
    // EXE_DIR is read as UTF-8 text and turned into a native path.
    const std::filesystem::path exe_dir = core::filetools::utf8_to_path(substitutions.at("EXE_DIR").as_text());
    // The file name always comes from PROG_NAME, even when app_name names another application, and
    // a path is always returned.
    return exe_dir / "logs" / (std::string(PROG_NAME) + ".log");
}

}  // namespace kelomanager

/*
 * POSIX values for the default destination and the update script the final message names.
 */
#include "install-kelomanager/program_names.hpp"

namespace install_kelomanager {

std::filesystem::path default_dest_dir() { return "/opt/Dare/Ostrel/updates"; }

const char* update_script_name() { return "KELO_update.sh"; }

}  // namespace install_kelomanager

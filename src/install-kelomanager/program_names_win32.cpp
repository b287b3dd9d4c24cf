/*
 * Windows values: a wide-string default destination and the `.cmd` update script.
 */
#include "install-kelomanager/program_names.hpp"

namespace install_kelomanager {

std::filesystem::path default_dest_dir() { return L"c:\\Dare\\Ostrel\\updates"; }

const char* update_script_name() { return "KELO_update.cmd"; }

}  // namespace install_kelomanager

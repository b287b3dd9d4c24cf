#pragma once
// Configuration files read from disk with the source of every value.
#include <filesystem>
#include <string_view>

#include "Core/App/user_text_file.hpp"
#include "Core/Config/config_dict.hpp"
#include "Core/Config/search_order.hpp"

namespace core::config {

/// The configuration in the YAML file at `path`, every scalar leaf with a `FileConfigSource` of
/// the path and its location (":line:column"). The file is read and decoded as a user text file.
/// Throws UserError "while reading configuration file" or "while parsing configuration YAML",
/// caused by the precise fault with its place. With `FileOwners::trusted` (files found in the
/// search places), a file that may not configure this program is refused as well.
ConfigDict read_config_file(const std::filesystem::path& path,
                            core::app::FileOwners owners = core::app::FileOwners::anyone);

/// The same for the YAML `text` already read from the file `filename`. An empty document (or one
/// that is only null) gives an empty configuration; any top level other than a mapping throws
/// UserValueError naming its line and column; the reader's refusals throw as `parse_user_yaml` does.
ConfigDict parse_config_yaml(std::string_view text, const std::filesystem::path& filename);

/// The merge of all configuration files found in `order` (`find_config_files`: only files that
/// may configure this program), later files over earlier ones (an empty configuration when
/// there is none). A file that fails throws UserError "while reading config
/// file <path>" caused by the errors of `read_config_file`.
ConfigDict get_config(const SearchOrder& order);

}  // namespace core::config

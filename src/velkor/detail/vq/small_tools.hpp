#pragma once
// Small tools for tools built on the console library.
#include <filesystem>
#include <set>
#include <string>

namespace vq {

/// The text after the last "/", "\" or ":" (empty when the text ends with one); a text with
/// none of them throws std::invalid_argument "Cannot detect project name from <text>".
std::string get_name_from_path(const std::string& url_or_path);

/// Whether the directory has no entries; a missing directory throws std::filesystem::filesystem_error.
bool is_dir_empty(const std::filesystem::path& directory);

/// True for a name in `include`; else false for one in `exclude`; else whether `include` is empty.
bool is_item_selected(const std::set<std::string>& include, const std::set<std::string>& exclude,
                      const std::string& name);

}  // namespace vq

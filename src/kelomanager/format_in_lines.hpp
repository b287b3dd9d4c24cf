#pragma once
// A counted list for messages: "Failed to decompress: 3 files:" and one indented line per item.
#include <optional>
#include <string>
#include <vector>

namespace kelomanager {

/// The beginning is `prefix` and a blank (when `prefix` is given and not empty), the count, a
/// blank and `noun` (count 1) or `plural` (default: the noun's plural form). With
/// `max_lines` 1 that is all. Otherwise `delimiter` follows, then one line per item, each a
/// line break, `indent` and the item; when there are more items than `max_lines`, only the
/// first `max_lines` - 1 are shown and a last line says "and R <plural> more". At most
/// `max_lines` lines follow the first one.
std::string format_in_lines(const std::optional<std::string>& prefix, const std::vector<std::string>& items,
                            const std::string& delimiter, std::optional<std::size_t> max_lines, const std::string& noun,
                            const std::optional<std::string>& plural = std::nullopt,
                            const std::string& indent = "    ");

}  // namespace kelomanager

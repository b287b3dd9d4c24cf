/*
 * Builds a count line such as "3 files" after an optional prefix; unless max_lines is 1, the
 * delimiter and one indented line per item follow, cut to at most max_lines lines ending in "and R
 * <plural> more".
 */
#include "kelomanager/format_in_lines.hpp"

#include "Core/TextTools/join.hpp"

namespace kelomanager {

std::string format_in_lines(const std::optional<std::string>& prefix, const std::vector<std::string>& items,
                            const std::string& delimiter, std::optional<std::size_t> max_lines, const std::string& noun,
                            const std::optional<std::string>& plural, const std::string& indent) {
    const std::string plural_form = plural.value_or(core::texttools::make_plural(noun));
    const std::size_t count = items.size();
    std::string text = prefix && !prefix->empty() ? *prefix + " " : std::string();
    text += std::to_string(count) + " " + (count == 1 ? noun : plural_form);
    if (max_lines && *max_lines == 1) return text;
    std::size_t shown = count;
    // E.g. 21 items with max_lines 20 show items 1 to 19 and then "and 2 files more". With
    // max_lines 0, only that closing line follows.
    if (max_lines && count > *max_lines) shown = *max_lines == 0 ? 0 : *max_lines - 1;
    text += delimiter;
    for (std::size_t i = 0; i < shown; ++i) text += "\n" + indent + items[i];
    if (count > shown) text += "\n" + indent + "and " + std::to_string(count - shown) + " " + plural_form + " more";
    return text;
}

}  // namespace kelomanager

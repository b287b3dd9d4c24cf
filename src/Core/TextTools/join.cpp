/*
 * Joins items into one string with a separate separator before the last item, for the platform's
 * value lists and for spans of strings through one template, and forms plural nouns. join_str only
 * forwards to join.
 */
#include "Core/TextTools/join.hpp"

#include <cstddef>
#include <vector>

namespace core::texttools {

namespace {

template <class Items, class TextOf>
std::string join_impl(std::string_view sep, const Items& items, std::optional<std::string_view> last_sep,
                      TextOf text_of) {
    const std::string_view last = last_sep.value_or(sep);
    std::string out;
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The last separator goes only before the final item: with n = 3, i = 1 takes sep and i =
        // 2 takes last, giving "a, b and c"; with n = 2 the only separator is last.
        if (i > 0) out += (i + 1 == n) ? last : sep;
        out += text_of(items[i]);
    }
    return out;
}

}  // namespace

std::string join(std::string_view sep, const platform::List& items, std::optional<std::string_view> last_sep) {
    return join_impl(sep, items, last_sep, [](const platform::Value& v) { return v.str(); });
}

std::string join(std::string_view sep, std::span<const std::string> items, std::optional<std::string_view> last_sep) {
    // The explicit reference return type keeps the lambda from copying each string.
    return join_impl(sep, items, last_sep, [](const std::string& s) -> const std::string& { return s; });
}

std::string join_str(std::string_view sep, const platform::List& items, std::optional<std::string_view> last_sep) {
    return join(sep, items, last_sep);
}

std::string join_str(std::string_view sep, std::span<const std::string> items,
                     std::optional<std::string_view> last_sep) {
    return join(sep, items, last_sep);
}

std::string make_plural(std::string_view singular) {
    if (singular.ends_with('y')) return std::string(singular.substr(0, singular.size() - 1)) + "ies";
    return std::string(singular) + "s";
}

std::string noun_count_form(std::int64_t count, std::string_view singular, std::optional<std::string_view> plural) {
    if (count == 1) return std::string(singular);
    return plural ? std::string(*plural) : make_plural(singular);
}

}  // namespace core::texttools

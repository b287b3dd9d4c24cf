/*
 * Builds the messages of the missing and redundant source errors from a prefix, a kind and the
 * offending paths. It hands the message and the paths to the shared base error.
 */
#include "Core/Config/source_errors.hpp"

#include <cctype>

#include "Core/Config/config_path.hpp"

namespace core::config {

std::string bad_source_message(const std::string& prefix, const std::string& kind,
                               const std::vector<CfgPath>& entries) {
    if (entries.empty()) throw std::logic_error("a source error needs at least one entry");
    const std::size_t n = entries.size();
    // One entry gives "missing source info entry", and three give "3 missing source info entries".
    std::string first = n == 1 ? prefix + kind + " source info entry"
                               : prefix + std::to_string(n) + " " + kind + " source info entries";
    for (std::size_t i = 0; i < first.size(); ++i) {
        const auto c = static_cast<unsigned char>(first[i]);
        // Only the first character is raised and the rest lowered, so "found 2 redundant ..."
        // becomes "Found 2 redundant ...".
        first[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    std::string message = first + " ('" + format_path(entries.front()) + "'";
    // Only the first path is shown; with 3 entries the other two appear as "and 2 more".
    if (n > 1) message += " and " + std::to_string(n - 1) + " more";
    return message + ") in configuration source dictionary";
}

MissingConfigSourceError::MissingConfigSourceError(const std::vector<CfgPath>& entries)
    : BadConfigSourceError(bad_source_message("", "missing", entries), entries) {}

RedundantConfigSourceError::RedundantConfigSourceError(const std::vector<CfgPath>& entries)
    : BadConfigSourceError(bad_source_message("found ", "redundant", entries), entries) {}

}  // namespace core::config

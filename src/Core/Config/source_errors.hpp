#pragma once
// Source tables that do not fit their configuration.
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/dict_processor.hpp"

namespace core::config {

/// A source table that does not fit its configuration; `entries` are the offending paths.
class BadConfigSourceError : public std::invalid_argument {
public:
    BadConfigSourceError(const std::string& message, std::vector<CfgPath> entries)
        : std::invalid_argument(message), entries_(std::move(entries)) {}
    const std::vector<CfgPath>& entries() const { return entries_; }

private:
    std::vector<CfgPath> entries_;
};

/// Scalar leaves without an entry: "Missing source info entry ('a.b') in configuration source
/// dictionary", "3 missing source info entries ('a.b' and 2 more) in configuration source dictionary".
class MissingConfigSourceError : public BadConfigSourceError {
public:
    /// `entries` must not be empty.
    explicit MissingConfigSourceError(const std::vector<CfgPath>& entries);
};

/// Entries that belong to no scalar leaf: "Found redundant source info entry ('x') in
/// configuration source dictionary", "Found 2 redundant source info entries ('x' and 1 more) ...".
class RedundantConfigSourceError : public BadConfigSourceError {
public:
    /// `entries` must not be empty.
    explicit RedundantConfigSourceError(const std::vector<CfgPath>& entries);
};

/// The message of a source error from its prefix ("" or "found "), its kind ("missing",
/// "redundant") and its non-empty entries.
std::string bad_source_message(const std::string& prefix, const std::string& kind, const std::vector<CfgPath>& entries);

}  // namespace core::config

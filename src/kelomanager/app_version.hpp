#pragma once
// The product's version as the manifests record it.
#include <cstdint>
#include <optional>
#include <string>

namespace kelomanager {

/// Major and minor version and an optional free-text patch label.
struct AppVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::optional<std::string> patch;

    /// "MAJOR.MINOR", followed by a blank and the patch when the patch is a non-empty text.
    std::string full() const;

    friend bool operator==(const AppVersion&, const AppVersion&) = default;
};

/// Reads the form `full` writes ("3.1", "3.1 b2"); throws std::invalid_argument otherwise.
AppVersion parse_app_version(const std::string& text);

}  // namespace kelomanager

#pragma once
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Logging/file_handler.hpp"
#include "Platform/Logging/handler.hpp"

namespace platform::logging {

/// Settings of `basicConfig`; at most one of `filename`, `stream` and `handlers` may be given.
struct BasicConfig {
    std::optional<Path> filename;
    std::string filemode = "a";
    std::optional<std::string> format;  // default "%(levelname)s:%(name)s:%(message)s"
    std::optional<std::string> datefmt;
    std::string style = "%";
    std::optional<int> level;
    std::ostream* stream = nullptr;  // standard error when nothing else is given
    std::vector<std::shared_ptr<Handler>> handlers;
    /// Replace (and close) the root logger's handlers even when it has some.
    bool force = false;
    std::optional<std::string> encoding;
};

/// Gives the root logger one handler with one formatter, unless it has handlers already (and
/// `force` is false). Throws std::invalid_argument for conflicting settings.
void basicConfig(const BasicConfig& config = {});

}  // namespace platform::logging

#pragma once
// The system's record filters: each adds a display field to records (or cleans the message)
// and passes every record.
#include <optional>
#include <string>

#include "Platform/Logging/filter.hpp"

namespace core::logging {

/// Stores the level name put into `format` ("{}" is replaced by it) in `record_field`, each
/// run of word characters coloured by the exact level: ERROR red, WARNING yellow, DEBUG dark
/// cyan, CRITICAL white on red; other levels stay uncoloured.
class AddColorLevelNameFilter : public platform::logging::Filter {
public:
    /// Throws std::invalid_argument when `format` is not a valid replacement format.
    explicit AddColorLevelNameFilter(std::string record_field, std::string format = "{}", std::string name = {});
    bool filter(platform::logging::LogRecord& record) override;

private:
    std::string record_field_;
    std::string format_;
};

/// Stores a shortened logger name in `record_field`: with `part_count`, names of more parts
/// become `prefix` and the last `part_count` parts; with `max_size`, the result is cut to that
/// many characters (the prefix counts). 0 or absent leaves that step out.
class AddLoggerNameShortcutFilter : public platform::logging::Filter {
public:
    AddLoggerNameShortcutFilter(std::string record_field, std::string prefix = "...", std::string name = {},
                                std::optional<int> part_count = std::nullopt,
                                std::optional<int> max_size = std::nullopt);
    bool filter(platform::logging::LogRecord& record) override;
    /// The shortened form of a logger name.
    std::string shorten(const std::string& logger_name) const;

private:
    std::string record_field_;
    std::string prefix_;
    std::optional<int> part_count_;
    std::optional<int> max_size_;
};

/// Stores `indent` repeated by the logging thread's depth of `logging_scope` in `record_field`
/// and the depth in `record_field` followed by "_size".
class AddLoggingScopeIndentFilter : public platform::logging::Filter {
public:
    AddLoggingScopeIndentFilter(std::string indent, std::string record_field, std::string name = {});
    bool filter(platform::logging::LogRecord& record) override;

private:
    std::string indent_;
    std::string record_field_;
};

/// Removes ANSI escape sequences from the message format text (not from the arguments).
class StripAnsiFilter : public platform::logging::Filter {
public:
    explicit StripAnsiFilter(std::string name = {});
    bool filter(platform::logging::LogRecord& record) override;
};

}  // namespace core::logging

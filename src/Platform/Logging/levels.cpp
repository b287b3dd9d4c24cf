/*
 * Keeps a two-way table of level names and numbers behind one mutex in a function-local static,
 * seeded with the standard levels plus the aliases FATAL and WARN. Lookups, registrations and
 * check_level all go through it.
 */
#include "Platform/Logging/levels.hpp"
#include "Platform/Value/value.hpp"

#include <map>
#include <mutex>
#include <stdexcept>

namespace platform::logging {
namespace {

struct LevelNames {
    std::mutex mutex;
    std::map<int, std::string> by_number{{CRITICAL, "CRITICAL"}, {ERROR, "ERROR"}, {WARNING, "WARNING"},
                                         {INFO, "INFO"},         {DEBUG, "DEBUG"}, {NOTSET, "NOTSET"}};
    std::map<std::string, int, std::less<>> by_name{{"CRITICAL", CRITICAL}, {"FATAL", CRITICAL},  {"ERROR", ERROR},
                                                    {"WARN", WARNING},      {"WARNING", WARNING}, {"INFO", INFO},
                                                    {"DEBUG", DEBUG},       {"NOTSET", NOTSET}};
};

LevelNames& names() {
    static LevelNames n;
    return n;
}

}  // namespace

std::string level_name(int level) {
    // The standard names are asked for on every record: answer them without a lock.
    switch (level) {
        // These five numbers are answered here first, so a name added with add_level_name for one
        // of them is never returned by level_name. NOTSET and every other number go to the table.
        case DEBUG: return "DEBUG";
        case INFO: return "INFO";
        case WARNING: return "WARNING";
        case ERROR: return "ERROR";
        case CRITICAL: return "CRITICAL";
        default: break;
    }
    auto& n = names();
    const std::lock_guard lock(n.mutex);
    const auto it = n.by_number.find(level);
    return it != n.by_number.end() ? it->second : "Level " + std::to_string(level);
}

std::optional<int> level_number(std::string_view name) {
    auto& n = names();
    const std::lock_guard lock(n.mutex);
    const auto it = n.by_name.find(name);
    if (it == n.by_name.end()) return std::nullopt;
    return it->second;
}

void add_level_name(int level, std::string name) {
    auto& n = names();
    const std::lock_guard lock(n.mutex);
    n.by_number[level] = name;
    // Registering a new name for a number that is already named leaves the old name in by_name,
    // still mapping to that number.
    n.by_name[std::move(name)] = level;
}

int check_level(const Value& level) {
    // Integers pass unchecked, so 25 is accepted even though no name exists for it.
    if (level.is_int()) return static_cast<int>(level.as_int());
    if (level.is_text()) {
        if (const auto n = level_number(level.as_text())) return *n;
        throw std::invalid_argument("Unknown level: " + level.repr());
    }
    throw std::invalid_argument("Level not an integer or a valid string: " + level.repr());
}

}  // namespace platform::logging

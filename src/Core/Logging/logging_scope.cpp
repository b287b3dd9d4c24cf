/*
 * Keeps per-thread nesting depths. A Level is an optional int, and thread_level gives each thread
 * one Level per record field, created unset. LoggingScope::enter adds 1 and leave subtracts 1 on
 * that shared Level, each logging at DEBUG on one cached logger. A Guard pairs them so the leave
 * also runs during unwinding.
 */
#include "Core/Logging/logging_scope.hpp"

#include <stdexcept>
#include <unordered_map>

#include "Platform/Logging/logger.hpp"

namespace core::logging {

// An unset level counts as 0, so add(2) on a fresh Level gives 2.
void Level::add(int n) { value_ = value_.value_or(0) + n; }

void Level::subtract(int n) {
    if (!value_) throw std::logic_error("Level: subtracting from an unset level");
    *value_ -= n;
}

// Reading has a side effect: it sets an unset level to 0, after which set() throws.
int Level::value() {
    ensure_initialized();
    return *value_;
}

void Level::set(int value) {
    if (value_) throw std::logic_error("Level: the start value can only be set while the level is unset");
    value_ = value;
}

void Level::ensure_initialized() {
    if (!value_) value_ = 0;
}

Level& thread_level(const std::string& record_field) {
    // Node-based: references stay valid while other fields are added.
    thread_local std::unordered_map<std::string, Level> levels;
    return levels[record_field];
}

LoggingScope::Guard::Guard(const LoggingScope& scope, const std::source_location& where) : scope_(&scope) {
    scope.enter(where);
}

LoggingScope::Guard::~Guard() { scope_->leave(); }

LoggingScope::LoggingScope(std::string record_field, platform::Value identifier)
    : record_field_(std::move(record_field)), identifier_(std::move(identifier)) {}

namespace {
platform::logging::Logger& scope_logger() {
    // Looked up once; the static reference is reused on every enter and leave.
    static platform::logging::Logger& logger = platform::logging::get_logger("Core.Logging.LoggingScope");
    return logger;
}
}  // namespace

void LoggingScope::enter(const std::source_location& where) const {
    auto& log = scope_logger();
    // The message is only built when DEBUG is enabled; the line number is widened to match %d.
    if (log.isEnabledFor(platform::logging::DEBUG)) {
        log.debug("entered %s at %s: %d", identifier_, where.file_name(), static_cast<std::int64_t>(where.line()));
    }
    level().add(1);
}

void LoggingScope::leave() const {
    Level& lv = level();
    // Checked before subtract, so leave never takes the level below 0, and on a fresh thread
    // value() sets it to 0 and this throws.
    if (lv.value() <= 0) throw std::logic_error("LoggingScope: leaving " + identifier_.str() + " at level 0");
    lv.subtract(1);
    scope_logger().debug("left %s", identifier_);
}

const LoggingScope& logging_scope() {
    // A single instance for the process; its depth is still kept per thread.
    static const LoggingScope scope("indent", platform::Value("logging_scope"));
    return scope;
}

}  // namespace core::logging

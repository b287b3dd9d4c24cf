/*
 * Keeps the console indentation. A function-local thread_local Level gives each thread its own
 * nesting depth, while the indentation unit lives in the one process-wide object behind a mutex.
 * Guards from scope() pair each enter with a leave, and str() repeats the unit once per level.
 */
#include "velkor/detail/vq/echo_indent.hpp"

#include <stdexcept>

namespace vq {

Level& EchoIndent::level() const {
    thread_local Level level;
    return level;
}

void EchoIndent::enter() const { level().add(1); }

void EchoIndent::leave() const {
    Level& current = level();
    // An unbalanced leave throws instead of driving the level below zero.
    if (current.value() <= 0) throw std::logic_error("leaving the console indentation at level 0");
    current.subtract(1);
}

EchoIndentGuard EchoIndent::scope() const { return EchoIndentGuard(*this); }

std::int64_t EchoIndent::operator()() const { return level().value(); }

void EchoIndent::operator()(std::optional<std::int64_t> value, std::optional<std::string> indent) {
    if (indent) {
        const std::lock_guard lock(indent_mutex_);
        indent_ = std::move(*indent);
    }
    // The start value goes through Level::set; the tests show that it throws std::logic_error when
    // the thread's level is already set.
    if (value) level().set(static_cast<int>(*value));
}

std::string EchoIndent::indent_string() const {
    const std::lock_guard lock(indent_mutex_);
    return indent_;
}

std::string EchoIndent::str() const {
    const std::int64_t n = level().value();
    const std::string unit = indent_string();
    std::string text;
    // At level 0 the loop does not run and the text is empty.
    for (std::int64_t i = 0; i < n; ++i) text += unit;
    return text;
}

void EchoIndent::reset_for_tests() {
    set_on(true);
    const std::lock_guard lock(indent_mutex_);
    indent_ = "    ";
}

EchoIndent& echo_indent() {
    static EchoIndent indent;
    return indent;
}

}  // namespace vq

#pragma once
// The console indentation: one process-wide object with one nesting level per thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "Core/Logging/logging_scope.hpp"

namespace vq {

using Level = core::logging::Level;

/// Something with a truth value and a text form that an output channel puts in front of every
/// chunk that begins a new output line.
class PrefixSource {
public:
    virtual ~PrefixSource() = default;
    virtual bool truthy() const = 0;
    virtual std::string str() const = 0;
};

class EchoIndentGuard;

/// The console indentation. The indentation string (default four spaces) and the `on` switch are
/// shared by the whole process; the level belongs to the calling thread.
class EchoIndent final : public PrefixSource {
public:
    /// The calling thread's level (its own, not shared with logging scopes), created unset on
    /// the thread's first access.
    Level& level() const;

    /// Increases the calling thread's level by one.
    void enter() const;
    /// Requires a level above 0 (std::logic_error otherwise); decreases it by one.
    void leave() const;
    /// Enters now and leaves when the guard ends, also when the guarded work fails.
    [[nodiscard]] EchoIndentGuard scope() const;

    /// The calling thread's level as an integer.
    std::int64_t operator()() const;
    /// Sets the process-wide indentation string when `indent` is given, then gives the calling
    /// thread's level the start value `value` when given (only while the level is unset).
    void operator()(std::optional<std::int64_t> value, std::optional<std::string> indent = std::nullopt);

    bool on() const { return on_.load(); }
    void set_on(bool on) { on_.store(on); }
    std::string indent_string() const;

    /// The indentation string repeated level times, regardless of `on`.
    std::string str() const override;
    /// The `on` switch.
    bool truthy() const override { return on(); }
    explicit operator bool() const { return on(); }

    /// Back to four spaces and on (tests only; levels stay with their threads).
    void reset_for_tests();

private:
    std::atomic<bool> on_{true};
    mutable std::mutex indent_mutex_;
    std::string indent_ = "    ";
};

/// The process's one indentation object.
EchoIndent& echo_indent();

/// Leaves the indentation level it entered, on every path.
class [[nodiscard]] EchoIndentGuard {
public:
    explicit EchoIndentGuard(const EchoIndent& indent) : indent_(&indent) { indent_->enter(); }
    ~EchoIndentGuard() {
        if (indent_) indent_->leave();
    }
    EchoIndentGuard(EchoIndentGuard&& other) noexcept : indent_(other.indent_) { other.indent_ = nullptr; }
    EchoIndentGuard(const EchoIndentGuard&) = delete;
    EchoIndentGuard& operator=(const EchoIndentGuard&) = delete;
    EchoIndentGuard& operator=(EchoIndentGuard&&) = delete;

private:
    const EchoIndent* indent_;
};

}  // namespace vq

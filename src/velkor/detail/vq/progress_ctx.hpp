#pragma once
// A progress bar for the time of a scope, captioned like echoed text.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Term/progress_display.hpp"

namespace vq {

/// Adds `advance` steps to the scope's task and redraws.
using AdvanceProgressFunction = std::function<void(std::int64_t advance)>;

/// The scope of one progress bar: the display is live from construction to destruction (also
/// when the scope ends by an error). In quiet mode there is no display and every call does
/// nothing.
class [[nodiscard]] ProgressScope {
public:
    ProgressScope(const std::string& caption, std::int64_t total, platform::term::ProgressSettings settings);
    ~ProgressScope();
    ProgressScope(ProgressScope&&) noexcept;
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    ProgressScope& operator=(ProgressScope&&) = delete;

    /// Adds `steps` to the task's completed steps and redraws.
    void advance(std::int64_t steps) const;
    void operator()(std::int64_t steps) const { advance(steps); }
    /// Any other change of the task (description, total, ...).
    void update(const platform::term::TaskUpdate& changes) const;
    /// A function that advances this scope's task; valid while the scope lives.
    AdvanceProgressFunction advance_function() const;

    /// The display, or nullptr in quiet mode.
    const platform::term::ProgressDisplay* display() const { return display_.get(); }

private:
    std::unique_ptr<platform::term::ProgressDisplay> display_;
    platform::term::ProgressDisplay::TaskId task_ = 0;
};

/// Opens a progress bar of `total` steps captioned with the indentation text of the calling
/// thread (regardless of its `on` switch) followed by `caption` (console markup). `transient`
/// defaults to true here. Without a console in the settings it draws through the calling
/// thread's echo state, which takes "VQ_STDOUT_IS_TERMINAL" and "VQ_STDOUT_WIDTH" into account.
ProgressScope progress_ctx(const std::string& caption, std::int64_t total,
                           platform::term::ProgressSettings settings = {});

/// The callback form: runs `body` with the advancing function inside the scope.
void progress_ctx(const std::string& caption, std::int64_t total, platform::term::ProgressSettings settings,
                  const std::function<void(const AdvanceProgressFunction&)>& body);

}  // namespace vq

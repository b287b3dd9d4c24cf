/*
 * Opens a progress display that lives as long as a ProgressScope, with the caption prefixed by the
 * thread's echo indentation. The constructor sets an unset transient to true. In quiet mode it
 * returns at once. Otherwise it fills in a console that writes through the calling thread's echo
 * state under that state's mutex. advance and update forward to the display only when one exists.
 * The callback form keeps the scope alive while the body runs, so an exception from the body
 * destroys the display before it leaves.
 */
#include "velkor/detail/vq/progress_ctx.hpp"

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/progress.hpp"
#include "velkor/detail/vq/echo_indent.hpp"
#include "velkor/detail/vq/echo_state.hpp"
#include "velkor/detail/vq/line_chunks.hpp"

namespace vq {
namespace {

// The calling thread's echo channel as a progress console, so that bars and echoed lines share
// one writer and one idea of what standard output is.
platform::term::ProgressConsole echo_state_console() {
    // Both lambdas hold a reference to the constructing thread's state, so writes go to that state
    // whichever thread triggers them.
    EchoState& state = get_thread_local_echo_state();
    // Read once here; colour follows the same answer, so a non-terminal gets neither live redraws
    // nor colour codes.
    const bool terminal = state.is_terminal();
    return platform::term::ProgressConsole{
        .write =
            [&state](std::string_view text) {
                // The lock keeps a bar write from interleaving with other output that takes the
                // same mutex; each line chunk of the text is printed separately.
                const std::lock_guard lock(state.mutex());
                for (const std::string_view chunk : split_line_chunks(text)) state.print_line_chunk(chunk);
            },
        .is_terminal = terminal,
        .width = [&state] { return state.columns(); },
        .color = terminal,
        .shared = &platform::term::process_console(),
    };
}

}  // namespace

ProgressScope::ProgressScope(const std::string& caption, std::int64_t total,
                             platform::term::ProgressSettings settings) {
    if (!settings.transient) settings.transient = true;
    // In quiet mode display_ stays null, which makes advance, update and advance_function no-ops
    // for the whole scope.
    if (core::cmdline::debug_ctx().quiet()) return;
    if (!settings.console) settings.console = echo_state_console();
    display_ = core::progress(std::move(settings));
    // The indentation is added even when echo's on switch is off; total is converted to double
    // because the display counts in doubles.
    task_ = display_->add_task(echo_indent().str() + caption, static_cast<double>(total));
    display_->start();
}

// The display stops in its own destructor, which never throws.
ProgressScope::~ProgressScope() = default;

// The moved-from scope is left with a null display, so its later calls do nothing and its
// destruction stops nothing.
ProgressScope::ProgressScope(ProgressScope&& other) noexcept
    : display_(std::move(other.display_)), task_(other.task_) {}

void ProgressScope::advance(std::int64_t steps) const {
    if (display_) display_->advance(task_, static_cast<double>(steps));
}

void ProgressScope::update(const platform::term::TaskUpdate& changes) const {
    if (display_) display_->update(task_, changes);
}

AdvanceProgressFunction ProgressScope::advance_function() const {
    // Captures this, so the function must not outlive the scope; on a moved-from scope it advances
    // nothing.
    return [this](std::int64_t steps) { advance(steps); };
}

ProgressScope progress_ctx(const std::string& caption, std::int64_t total, platform::term::ProgressSettings settings) {
    return ProgressScope(caption, total, std::move(settings));
}

void progress_ctx(const std::string& caption, std::int64_t total, platform::term::ProgressSettings settings,
                  const std::function<void(const AdvanceProgressFunction&)>& body) {
    // The scope is destroyed on the way out, including when body throws, so the display stops
    // before the exception reaches the caller.
    const ProgressScope scope(caption, total, std::move(settings));
    body(scope.advance_function());
}

}  // namespace vq

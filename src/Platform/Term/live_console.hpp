#pragma once
// The console as several writers share it: a live progress display redraws its lines in place,
// and other output (a log record) must not cut into them. One lock serialises every writer, and
// other output goes above the display: its lines are cleared first and drawn again below it.
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::term {

class LiveConsole {
public:
    using Write = std::function<void(std::string_view)>;

    LiveConsole() = default;
    LiveConsole(const LiveConsole&) = delete;
    LiveConsole& operator=(const LiveConsole&) = delete;

    /// Writes other output: holding the console's one lock (recursive, so that a writer may write
    /// again from inside, as a failed write that is itself logged does), clears the live region's lines, runs `write`
    /// (which writes whole lines and flushes them), then draws the region again after them. Without a live region, or
    /// called again from inside `write` or a region's own write, it only runs `write`. Whatever a write throws goes on
    /// to the caller.
    void write_above(const std::function<void()>& write);

    /// Writes `text` for the live display `owner`, holding the lock; afterwards the display shows
    /// `line_count` lines with the cursor at the end of the last, which `fresh` draws again from
    /// the start of an empty line, through `write`. Only one display's lines are live: while
    /// another owner's are, the text is written and nothing else changes.
    void draw_region(const void* owner, std::string_view text, std::string fresh, std::size_t line_count, Write write);
    /// Writes `text` for `owner`, holding the lock (its last drawing, or what removes it); from
    /// then on other output no longer goes around `owner`'s lines.
    void end_region(const void* owner, std::string_view text, const Write& write);

    /// The text that clears `line_count` lines drawn from the start of the first, with the
    /// cursor at the end of the last, and leaves the cursor at the start of the first.
    static std::string clear_lines(std::size_t line_count);

private:
    struct Region {
        const void* owner = nullptr;
        std::string fresh;
        std::size_t line_count = 0;
        Write write;
    };

    mutable std::recursive_mutex mutex_;
    Region region_;
    int depth_ = 0;  // writes in progress, guarded by the lock: nested ones go straight through
};

/// The process's console: standard output and standard error on one terminal. Progress displays
/// on standard output and the log handlers writing to either stream share it.
LiveConsole& process_console();

}  // namespace platform::term

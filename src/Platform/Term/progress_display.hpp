#pragma once
// A live progress display: one line per task with five columns (description, spinner, bar,
// percentage or speed, remaining or elapsed time). It never redraws in the background: it is
// drawn when it starts, when a task is updated with a redraw request, and when it stops.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Term/live_console.hpp"
#include "Platform/Term/markup.hpp"

namespace platform::term {

/// The widest line a display lays out: a width taken from the environment can be far beyond any
/// screen (2^63 - 1), and every redraw writes a whole line.
inline constexpr std::int64_t MAX_LAYOUT_WIDTH = 1024;

/// Where a display draws.
struct ProgressConsole {
    /// Writes the text as it is and flushes.
    std::function<void(std::string_view)> write{};
    /// A terminal gets the live, redrawn line; anything else gets nothing while the display is
    /// live, and the final state once when a non-transient display stops.
    bool is_terminal = false;
    /// The width in columns, asked at every draw; nothing means 80. Whatever it says, lines are
    /// laid out for 1 to MAX_LAYOUT_WIDTH columns.
    std::function<std::int64_t()> width{};
    /// Styled output (ANSI sequences); off means plain text.
    bool color = true;
    /// The console that the display shares with other writers (process_console() for standard
    /// output): they write above its lines while it is live on a terminal. Nothing for a console
    /// of the display's own.
    LiveConsole* shared = nullptr;
};

/// Settings of a display, by name.
struct ProgressSettings {
    /// Background redraw is not offered: true is refused with std::invalid_argument.
    bool auto_refresh = false;
    /// Nothing means plain standard output, taken as no terminal.
    std::optional<ProgressConsole> console{};
    /// Removed from the screen when it stops; otherwise (false or nothing) left in its final state.
    std::optional<bool> transient{};
    /// Clock of the time columns, in seconds; nothing means a monotonic clock.
    std::function<double()> get_time{};
    /// Most redraws per second that only the passing of time causes (spinner, clock); 0 or
    /// nothing means 10. Redraws caused by a visible change of a task are not limited.
    std::optional<double> refresh_per_second = 10;
    /// Style names of the default theme, or style definitions; a bad one is a MarkupError.
    std::string style = "bar.back";
    std::string complete_style = "bar.complete";
    std::string finished_style = "bar.finished";
    std::string pulse_style = "bar.pulse";
    /// Nothing is ever drawn.
    bool disable = false;
    /// A task without a total shows its speed instead of a percentage.
    bool show_speed = true;
    /// Width of the bar column; nothing means all the room the other columns leave.
    std::optional<std::int64_t> width{};
};

/// Changes of one task; every field is optional.
struct TaskUpdate {
    std::optional<double> total{};
    std::optional<double> completed{};
    std::optional<double> advance{};
    std::optional<std::string> description{};
    std::optional<bool> visible{};
    /// Redraw the display after the change.
    bool refresh = false;
};

/// One task of a display.
struct ProgressTask {
    std::string description;  ///< console markup
    std::optional<double> total;
    double completed = 0;
    bool visible = true;
    double start_time = 0;
    std::optional<double> finished_time;

    bool finished() const { return finished_time.has_value(); }
};

class ProgressDisplay {
public:
    using TaskId = std::size_t;

    explicit ProgressDisplay(ProgressSettings settings = {});
    /// Stops the display if it is live; never throws.
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    /// Makes the display live and draws it. Starting a live display does nothing.
    void start();
    /// Draws the final state, then removes it when transient or ends its line(s) when not. A
    /// display is stopped once; later calls do nothing.
    void stop();
    bool live() const { return live_; }

    /// Adds a task (description in console markup) starting at `completed` steps.
    TaskId add_task(std::string description, std::optional<double> total, double completed = 0);
    void update(TaskId task, const TaskUpdate& changes);
    /// Adds `steps` and redraws.
    void advance(TaskId task, double steps);
    /// Redraws now (on a terminal, while live).
    void refresh();

    const ProgressTask& task(TaskId id) const { return tasks_.at(id); }
    /// The lines the display would draw now, for `width` columns (tests, logs), bounded as the
    /// console's width is.
    std::vector<std::string> render_lines(std::int64_t width) const;
    /// How many times the display was drawn on its console.
    std::size_t draw_count() const { return draw_count_; }

private:
    double now() const;
    std::string render_task(const ProgressTask& task, std::size_t index, std::int64_t width, double now) const;
    // What a redraw would change besides the passing of time.
    std::uint64_t visible_state(std::int64_t bar_width) const;
    void draw();
    void erase();
    // Writes a drawing after which `line_count` lines show, drawn afresh by `fresh`.
    void write_drawing(std::string_view text, std::string fresh, std::size_t line_count);
    // Writes the display's last text: other output no longer goes around its lines.
    void write_last(std::string_view text);

    ProgressSettings settings_;
    ProgressConsole console_;
    std::vector<ProgressTask> tasks_;
    // Descriptions parsed once per change, with their width in characters.
    struct RenderedDescription {
        bool valid = false;
        std::string text;
        std::vector<Span> spans;
        std::int64_t width = 0;
    };
    struct ColumnStyles {
        Style description, spinner, percentage, speed, remaining, elapsed;
        Style back, complete, finished, pulse;
    };
    ColumnStyles styles_;
    mutable std::vector<RenderedDescription> descriptions_;
    bool live_ = false;
    bool stopped_ = false;
    std::size_t drawn_lines_ = 0;
    std::size_t draw_count_ = 0;
    double last_draw_time_ = 0;
    mutable std::int64_t last_bar_width_ = 40;
    std::uint64_t last_drawn_state_ = 0;
};

/// Starts a display for the time of a scope and stops it on every exit path.
class [[nodiscard]] LiveProgress {
public:
    explicit LiveProgress(ProgressDisplay& display) : display_(&display) { display_->start(); }
    ~LiveProgress() { display_->stop(); }
    LiveProgress(const LiveProgress&) = delete;
    LiveProgress& operator=(const LiveProgress&) = delete;

private:
    ProgressDisplay* display_;
};

/// "H:MM:SS" of a whole number of seconds (negative taken as 0).
std::string format_clock(double seconds);

}  // namespace platform::term

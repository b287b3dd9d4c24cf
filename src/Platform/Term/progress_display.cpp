/*
 * Draws live progress lines for a list of tasks, each showing its markup description, a spinner, a
 * bar, a percentage or speed, and the remaining or elapsed time. The constructor resolves all
 * column styles, so a bad style name throws there; then come start, add_task, update or advance,
 * and stop, which the destructor also calls. While live on a terminal, draw moves the cursor back
 * over the previously drawn lines and rewrites them, and update skips redraws unless a hash of the
 * visible state changed or the refresh interval passed. On a non-terminal nothing is drawn until
 * stop writes the final lines once; a shared console, when set, receives regions instead of direct
 * writes.
 */
#include "Platform/Term/progress_display.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <fmt/format.h>

#include "Platform/Term/markup.hpp"
#include "Platform/Term/theme.hpp"
#include "Platform/Text/display_width.hpp"
#include "Platform/Text/utf8.hpp"

namespace platform::term {
namespace {

// One frame per SPINNER_INTERVAL seconds of the task's elapsed time, cycling.
constexpr std::string_view SPINNER_FRAMES[] = {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"};
constexpr double SPINNER_INTERVAL = 0.08;
constexpr std::string_view BAR = "━";
constexpr std::string_view HALF_BAR_RIGHT = "╸";
constexpr std::string_view HALF_BAR_LEFT = "╺";
// Below this width, and with no fixed width set, the description is shortened so the bar keeps up
// to this many cells.
constexpr std::int64_t MIN_BAR_WIDTH = 10;

// Columns of plain text on the terminal.
std::int64_t columns(std::string_view text) { return static_cast<std::int64_t>(platform::text::display_width(text)); }

// The first `n` code points of `text`.
std::string_view first_code_points(std::string_view text, std::int64_t n) {
    // A negative count is taken as zero.
    return text.substr(
        0, platform::text::code_points_prefix(text, static_cast<std::size_t>(std::max<std::int64_t>(n, 0))));
}

std::string repeat(std::string_view piece, std::int64_t n) {
    std::string out;
    for (std::int64_t i = 0; i < n; ++i) out.append(piece);
    return out;
}

double monotonic_seconds() {
    // A steady clock ignores wall-clock changes; only differences of these values are used.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void write_plain_stdout(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed on every write so a redraw without a trailing newline shows at once.
    std::fflush(stdout);
}

}  // namespace

std::string format_clock(double seconds) {
    // Negative times show as zero and fractions are cut; e.g. 3725.9 gives 3725 and "1:02:05".
    // Hours are not wrapped.
    const auto total = static_cast<std::int64_t>(std::max(0.0, seconds));
    return fmt::format("{}:{:02}:{:02}", total / 3600, (total / 60) % 60, total % 60);
}

ProgressDisplay::ProgressDisplay(ProgressSettings settings) : settings_(std::move(settings)) {
    // Redraws happen only from calls on this object, so a request for background refresh is
    // refused.
    if (settings_.auto_refresh) throw std::invalid_argument("a progress display has no background redraw");
    // Missing or non-positive rates become 10, so the division in update is never by zero.
    if (!settings_.refresh_per_second || *settings_.refresh_per_second <= 0) settings_.refresh_per_second = 10;
    console_ = settings_.console ? *settings_.console : ProgressConsole{write_plain_stdout, false, nullptr, false};
    // A console given without a writer still writes to stdout.
    if (!console_.write) console_.write = write_plain_stdout;
    // Resolved once, so that a bad style name fails here and redraws stay cheap.
    const Theme& theme = default_theme();
    styles_ = ColumnStyles{
        .description = resolve_style("progress.description", theme),
        .spinner = resolve_style("progress.spinner", theme),
        .percentage = resolve_style("progress.percentage", theme),
        .speed = resolve_style("progress.data.speed", theme),
        .remaining = resolve_style("progress.remaining", theme),
        .elapsed = resolve_style("progress.elapsed", theme),
        .back = resolve_style(settings_.style, theme),
        .complete = resolve_style(settings_.complete_style, theme),
        .finished = resolve_style(settings_.finished_style, theme),
        .pulse = resolve_style(settings_.pulse_style, theme),
    };
}

ProgressDisplay::~ProgressDisplay() {
    try {
        // Stopping here writes a lasting display's final state or erases a transient one.
        stop();
    } catch (...) {
        // A display that cannot be drawn must not take the program down while it unwinds.
    }
}

// A get_time function, when set, replaces the steady clock for every time reading.
double ProgressDisplay::now() const { return settings_.get_time ? settings_.get_time() : monotonic_seconds(); }

void ProgressDisplay::start() {
    // A display starts once; after stop, start does nothing.
    if (live_ || stopped_) return;
    live_ = true;
    if (!settings_.disable && console_.is_terminal) draw();
}

void ProgressDisplay::stop() {
    // A second stop, or a stop without start, does nothing.
    if (!live_) return;
    live_ = false;
    stopped_ = true;
    if (settings_.disable) return;
    if (console_.is_terminal) {
        // A transient display removes its lines; a lasting one draws a final time and then moves
        // below the drawing with a newline, only if something was drawn.
        if (settings_.transient.value_or(false)) {
            erase();
        } else {
            draw();
            write_last(drawn_lines_ > 0 ? "\n" : "");
        }
        return;
    }
    // Not a terminal: nothing was drawn while live; a lasting display leaves its final state.
    if (settings_.transient.value_or(false)) return;
    std::string text;
    // Without a width callback 80 columns are assumed; each visible task gives one line.
    for (const std::string& line : render_lines(console_.width ? console_.width() : 80)) text += line + "\n";
    if (!text.empty()) console_.write(text);
}

ProgressDisplay::TaskId ProgressDisplay::add_task(std::string description, std::optional<double> total,
                                                  double completed) {
    ProgressTask task;
    task.description = std::move(description);
    task.total = total;
    task.completed = completed;
    task.start_time = now();
    // A task created already complete counts as finished from its start, with zero elapsed time.
    if (task.total && task.completed >= *task.total) task.finished_time = task.start_time;
    tasks_.push_back(std::move(task));
    descriptions_.emplace_back();
    if (live_) refresh();
    // The id is the task's index; descriptions_ grows alongside tasks_ so the two stay aligned.
    return tasks_.size() - 1;
}

void ProgressDisplay::update(TaskId id, const TaskUpdate& changes) {
    // at() throws std::out_of_range for an unknown id.
    ProgressTask& task = tasks_.at(id);
    bool forced = false;
    if (changes.total) task.total = changes.total;
    // completed is set before advance is added, so one update with both ends at the new value plus
    // the advance.
    if (changes.completed) task.completed = *changes.completed;
    if (changes.advance) task.completed += *changes.advance;
    if (changes.description && *changes.description != task.description) {
        task.description = *changes.description;
        forced = true;
    }
    if (changes.visible && *changes.visible != task.visible) {
        task.visible = *changes.visible;
        forced = true;
    }
    // finished_time is set once on reaching the total and cleared if the total rises or completed
    // drops, so the elapsed clock runs again.
    if (task.total && task.completed >= *task.total) {
        if (!task.finished_time) task.finished_time = now();
    } else {
        task.finished_time.reset();
    }
    // Without refresh the task changes but nothing is drawn now.
    if (!changes.refresh || !live_ || settings_.disable || !console_.is_terminal) return;
    // Redraw only when the drawn text would change (a description, a bar cell, a percent, the
    // end of a task) or when the spinner and clocks are due; a million small advances must
    // not cost a million redraws.
    if (forced || visible_state(last_bar_width_) != last_drawn_state_ ||
        now() - last_draw_time_ >= 1.0 / *settings_.refresh_per_second) {
        draw();
    }
}

void ProgressDisplay::advance(TaskId id, double steps) { update(id, TaskUpdate{.advance = steps, .refresh = true}); }

void ProgressDisplay::refresh() {
    if (live_ && !settings_.disable && console_.is_terminal) draw();
}

std::uint64_t ProgressDisplay::visible_state(std::int64_t bar_width) const {
    // FNV-1a over what each task shows apart from time: visibility, end, percent, bar cells.
    std::uint64_t hash = 14695981039346656037ULL;
    // Signed values are reinterpreted as unsigned before mixing.
    const auto mix = [&hash](std::int64_t v) {
        hash ^= static_cast<std::uint64_t>(v);
        hash *= 1099511628211ULL;
    };
    for (const ProgressTask& task : tasks_) {
        // 0 hidden, 1 visible and running, 2 visible and finished.
        mix(task.visible ? (task.finished() ? 2 : 1) : 0);
        // Tasks without a positive total add only their visibility.
        if (!task.visible || !task.total || *task.total <= 0) continue;
        const double ratio = std::clamp(task.completed / *task.total, 0.0, 1.0);
        mix(static_cast<std::int64_t>(ratio * 100));
        // The bar is hashed in half cells, at the width of the most recently rendered task.
        mix(static_cast<std::int64_t>(ratio * static_cast<double>(bar_width) * 2));
    }
    return hash;
}

std::vector<std::string> ProgressDisplay::render_lines(std::int64_t width) const {
    // Widths are clamped to at least 1 and at most MAX_LAYOUT_WIDTH.
    width = std::clamp<std::int64_t>(width, 1, MAX_LAYOUT_WIDTH);
    const double t = now();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        if (tasks_[i].visible) lines.push_back(render_task(tasks_[i], i, width, t));
    }
    return lines;
}

std::string ProgressDisplay::render_task(const ProgressTask& task, std::size_t index, std::int64_t width,
                                         double t) const {
    // descriptions_ caches each task's parsed caption by index; this method is const, so the cache
    // is updated through a non-const reference.
    RenderedDescription& desc = descriptions_[index];
    if (!desc.valid || desc.text != task.description) {
        // Parsed once per change: a caption is markup, read inside "progress.description".
        desc.text = task.description;
        // Parsing may throw MarkupError for malformed captions.
        desc.spans = parse_markup(task.description, default_theme(), styles_.description);
        desc.width = 0;
        for (const Span& span : desc.spans) desc.width += columns(span.text);
        desc.valid = true;
    }

    // Elapsed time stops at finish, so a finished task's clock freezes.
    const double elapsed = (task.finished_time ? *task.finished_time : t) - task.start_time;
    // A finished task shows a blank instead of a frame; e.g. at 0.5 s elapsed, 0.5 / 0.08 gives
    // frame 6.
    const std::string_view spinner =
        task.finished() ? " "
                        : SPINNER_FRAMES[static_cast<std::size_t>(std::max(0.0, elapsed) / SPINNER_INTERVAL) %
                                         std::size(SPINNER_FRAMES)];
    // Speed is the average over the whole elapsed time, not a recent rate.
    const double speed = elapsed > 0 ? task.completed / elapsed : 0;

    Span progress_column{"", styles_.percentage};
    if (task.total) {
        // A total of zero or less counts as 100%; flooring keeps 99.9 at " 99%" until the task is
        // truly done.
        const double percent = *task.total > 0 ? std::clamp(task.completed / *task.total, 0.0, 1.0) * 100 : 100;
        progress_column.text = fmt::format("{:>3.0f}%", std::floor(percent));
    } else if (settings_.show_speed && elapsed > 0) {
        progress_column = Span{fmt::format("{:.1f} it/s", speed), styles_.speed};
    }

    Span time_column{"-:--:--", styles_.remaining};
    if (task.finished()) {
        time_column = Span{format_clock(elapsed), styles_.elapsed};
    } else if (task.total && speed > 0) {
        // Remaining seconds are rounded up: total 100, completed 40 and speed 20 give 3 s,
        // "0:00:03".
        time_column.text = format_clock(std::ceil((*task.total - task.completed) / speed));
    }

    // Fixed columns: spinner, progress and time, each after one separating space.
    const std::int64_t fixed = 2 + columns(progress_column.text) + 1 + columns(time_column.text) + 1;
    std::vector<Span> line = desc.spans;
    // The extra 1 is the space before the bar; e.g. width 79, description 20 and fixed 15 leave a
    // 43-cell bar.
    std::int64_t bar_width = settings_.width ? *settings_.width : width - desc.width - fixed - 1;
    if (!settings_.width && bar_width < MIN_BAR_WIDTH) {
        // Too narrow: shorten the description (shown plain) before the bar vanishes.
        bar_width = std::min<std::int64_t>(MIN_BAR_WIDTH, std::max<std::int64_t>(0, width - fixed - 1));
        const std::int64_t room = std::max<std::int64_t>(0, width - fixed - (bar_width > 0 ? bar_width + 1 : 0));
        if (desc.width > room) {
            std::string plain;
            for (const Span& span : desc.spans) plain += span.text;
            // The shortened caption loses its markup styles and is drawn in the description style
            // alone; with no room it disappears.
            line = {Span{room > 0 ? std::string(first_code_points(plain, room - 1)) + "…" : std::string(),
                         styles_.description}};
        }
    }
    // A negative configured width gives no bar.
    bar_width = std::max<std::int64_t>(0, bar_width);
    // Kept for visible_state, which hashes bar cells at this width.
    last_bar_width_ = bar_width;

    line.push_back(Span{" ", {}});
    line.push_back(Span{std::string(spinner), styles_.spinner});
    if (bar_width > 0) {
        line.push_back(Span{" ", {}});
        if (!task.total) {
            // No total: a pulse travelling along the bar.
            const auto offset = static_cast<std::int64_t>(t * 15);
            for (std::int64_t i = 0; i < bar_width; ++i) {
                line.push_back(Span{std::string(BAR), ((i + offset) / 5) % 2 ? styles_.back : styles_.pulse});
            }
        } else {
            const double ratio = *task.total > 0 ? std::clamp(task.completed / *task.total, 0.0, 1.0) : 1.0;
            // Example: ratio 0.55 on 10 cells gives 11 halves, 5 full cells plus a right half-cap,
            // then 4 back cells.
            const auto halves = static_cast<std::int64_t>(ratio * static_cast<double>(bar_width) * 2);
            const std::int64_t full = halves / 2;
            const bool half = halves % 2 != 0;
            std::string done = repeat(BAR, full);
            if (half) done.append(HALF_BAR_RIGHT);
            std::int64_t rest = bar_width - full - (half ? 1 : 0);
            std::string back;
            // When the done part ends on a whole cell, the back part opens with a left half-cap;
            // ratio 0.5 on 10 cells gives 5 full, the cap and 4 cells.
            if (rest > 0 && !half && full > 0) {
                back.append(HALF_BAR_LEFT);
                --rest;
            }
            back += repeat(BAR, rest);
            // A finished task's done part switches to the finished style.
            line.push_back(Span{std::move(done), task.finished() ? styles_.finished : styles_.complete});
            line.push_back(Span{std::move(back), styles_.back});
        }
    }
    line.push_back(Span{" ", {}});
    line.push_back(std::move(progress_column));
    line.push_back(Span{" ", {}});
    line.push_back(std::move(time_column));
    std::erase_if(line, [](const Span& span) { return span.text.empty(); });
    return render_spans(line, console_.color);
}

void ProgressDisplay::draw() {
    // Without a width callback 80 columns are assumed.
    const std::int64_t width = std::clamp<std::int64_t>(console_.width ? console_.width() : 80, 1, MAX_LAYOUT_WIDTH);
    // One column is kept free so that a full line never makes the terminal wrap.
    const std::vector<std::string> lines = render_lines(width - 1);
    std::string out;
    if (drawn_lines_ > 0) {
        // The cursor sits on the last drawn line, since no newline follows it, so it returns to
        // column 0 and moves up to the first.
        out += "\r";
        if (drawn_lines_ > 1) out += fmt::format("\x1b[{}A", drawn_lines_ - 1);
    }
    const std::size_t back_to_start = out.size();
    // Covering the larger count blanks lines left over from a taller previous drawing.
    const std::size_t count = std::max(lines.size(), drawn_lines_);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += "\n";
        if (i < lines.size()) out += lines[i];
        // Erasing to the end of the line removes the tail of a longer previous line.
        out += "\x1b[K";
    }
    // The shared console gets both the full text and the part after the cursor movement.
    write_drawing(out, out.substr(back_to_start), count);
    drawn_lines_ = count;
    ++draw_count_;
    last_draw_time_ = now();
    // The hash stored here is what update compares against to skip redraws.
    last_drawn_state_ = visible_state(last_bar_width_);
}

void ProgressDisplay::erase() {
    const std::string out = LiveConsole::clear_lines(drawn_lines_);
    // Reset so a later draw does not move up over lines that are gone.
    drawn_lines_ = 0;
    write_last(out);
}

void ProgressDisplay::write_drawing(std::string_view text, std::string fresh, std::size_t line_count) {
    if (console_.shared) {
        // The shared console tracks this display's region by its address and writes through its
        // writer.
        console_.shared->draw_region(this, text, std::move(fresh), line_count, console_.write);
    } else {
        console_.write(text);
    }
}

void ProgressDisplay::write_last(std::string_view text) {
    if (console_.shared) {
        console_.shared->end_region(this, text, console_.write);
    } else if (!text.empty()) {
        console_.write(text);
    }
}

}  // namespace platform::term

/*
 * Rotates a log file at the end of each time interval. The constructor turns `when` and `interval`
 * into a length in seconds and a strftime suffix. It then sets the first rollover from the
 * existing file's last write time, or from now. should_rollover compares the handler's clock with
 * rollover_at_. do_rollover closes the stream, renames the file with the suffix of the interval
 * that just ended, prunes old rotated files and schedules the next time. Midnight and weekly
 * rollovers align to a time of day: in UTC by arithmetic, in local time through calendar
 * conversion so DST is respected.
 */
#include "Platform/Logging/interval_rotating_file_handler.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <stdexcept>

#include "Platform/Logging/formatter.hpp"
#include "Platform/Os/local_time.hpp"
#include "Platform/Os/path_text.hpp"

namespace platform::logging {
namespace fs = std::filesystem;
namespace {

constexpr std::int64_t DAY = std::int64_t{24} * 60 * 60;

std::int64_t system_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Layout of a strftime suffix: every numeric field as its digit count of 'd'.
std::string layout_of(const std::string& suffix) {
    std::string out;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (suffix[i] == '%' && i + 1 < suffix.size()) {
            // %Y gives four digits and every other field two, so "%Y-%m-%d_%H" becomes
            // "dddd-dd-dd_dd". A lone trailing % is copied as is.
            out += suffix[++i] == 'Y' ? "dddd" : "dd";
        } else {
            out += suffix[i];
        }
    }
    return out;
}

}  // namespace

IntervalRotatingFileHandler::IntervalRotatingFileHandler(const Path& filename, std::string when, int interval,
                                                         int backupCount, std::optional<std::string> encoding,
                                                         bool delay, bool utc, std::optional<TimeOfDay> atTime)
    : IntervalRotatingFileHandler(DeferOpenTimed{}, filename, std::move(when), interval, backupCount,
                                  std::move(encoding), delay, utc, atTime) {
    // The DeferOpenTimed constructor never opens the file. This one opens it after the schedule is
    // set, unless delay is on.
    if (!this->delay()) open_or_report();
}

IntervalRotatingFileHandler::IntervalRotatingFileHandler(DeferOpenTimed, const Path& filename, std::string when,
                                                         int interval, int backupCount,
                                                         std::optional<std::string> encoding, bool delay, bool utc,
                                                         std::optional<TimeOfDay> atTime)
    : BaseRotatingHandler(DeferOpen{}, filename, "a", std::move(encoding), delay),
      when_(std::move(when)),
      backup_count_(backupCount),
      utc_(utc),
      at_time_(atTime) {
    // Upper-casing lets "midnight", "w0" or "h" match the comparisons below, and when() returns
    // the upper form.
    std::transform(when_.begin(), when_.end(), when_.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (interval < 1) throw std::invalid_argument("Invalid rollover interval: " + std::to_string(interval));
    std::int64_t unit = 0;
    if (when_ == "S") {
        unit = 1;
        suffix_ = "%Y-%m-%d_%H-%M-%S";
    } else if (when_ == "M") {
        unit = 60;
        suffix_ = "%Y-%m-%d_%H-%M";
    } else if (when_ == "H") {
        unit = std::int64_t{60} * 60;
        suffix_ = "%Y-%m-%d_%H";
    } else if (when_ == "D" || when_ == "MIDNIGHT") {
        unit = DAY;
        suffix_ = "%Y-%m-%d";
    } else if (when_.size() == 2 && when_[0] == 'W' && when_[1] >= '0' && when_[1] <= '6') {
        unit = 7 * DAY;
        day_of_week_ = when_[1] - '0';
        suffix_ = "%Y-%m-%d";
    } else if (when_.starts_with("W")) {
        throw std::invalid_argument("You must specify a day for weekly rollover from 0 to 6 (0 is Monday): " + when_);
    } else {
        throw std::invalid_argument("Invalid rollover interval specified: " + when_);
    }
    // For example, "H" with interval 3 gives 10800. Time-of-day rollovers ignore this in
    // compute_rollover, but schedule_next and interval_start use it.
    interval_ = unit * interval;
    layout_ = layout_of(suffix_);
    std::error_code ec;
    std::int64_t start = system_now();
    // The first rollover counts from the file's last write. If that interval is already over at
    // startup, the first record rolls the file. Any filesystem error leaves the start at now.
    if (fs::exists(baseFilename(), ec)) {
        const auto mtime = fs::last_write_time(baseFilename(), ec);
        if (!ec) {
            // The file clock's epoch is unspecified: carry the file time over through "now" of both clocks.
            const auto age = std::chrono::file_clock::now() - mtime;
            const auto sys = std::chrono::system_clock::now() - age;
            start = std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
            rollover_from_file_ = true;
        }
    }
    rollover_at_ = compute_rollover(start);
}

void IntervalRotatingFileHandler::set_clock(std::function<std::int64_t()> clock) {
    clock_ = std::move(clock);
    // A test clock moves the schedule only when no existing file fixed it.
    if (!rollover_from_file_) rollover_at_ = compute_rollover(now());
}

std::int64_t IntervalRotatingFileHandler::now() const { return clock_ ? clock_() : system_now(); }

std::int64_t IntervalRotatingFileHandler::compute_rollover(std::int64_t current_time) const {
    // Plain intervals just add their length. Only MIDNIGHT and W forms align to a time of day.
    if (when_ != "MIDNIGHT" && !when_.starts_with("W")) return current_time + interval_;
    const std::tm tm = os::broken_down_time(static_cast<std::time_t>(current_time), utc_);
    const TimeOfDay at = at_time_.value_or(TimeOfDay{});
    const std::int64_t rotate_seconds = (at.hour * 60 + at.minute) * 60 + at.second;
    const std::int64_t now_seconds = (tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec;
    // Today's rotation time if it is still ahead, otherwise tomorrow's. At 23:00 with no atTime
    // (midnight), days is 1.
    int days = rotate_seconds > now_seconds ? 0 : 1;
    const int weekday = (tm.tm_wday + 6) % 7;  // Monday is 0
    if (when_.starts_with("W")) {
        const int today = (weekday + days) % 7;
        // For W0 at midnight on a Saturday at 10:00: days starts at 1, the candidate day is Sunday
        // (6), and (0 - 6 + 7) % 7 adds 1, giving Monday 00:00 two days on.
        days += (day_of_week_ - today + 7) % 7;
    }
    if (utc_) return current_time - now_seconds + rotate_seconds + days * DAY;
    // Local time: let the system place the wall-clock time, so that DST changes are respected.
    std::tm target = tm;
    target.tm_mday += days;
    target.tm_hour = at.hour;
    target.tm_min = at.minute;
    target.tm_sec = at.second;
    // -1 lets the conversion decide whether DST applies on the target day. A failed conversion
    // yields -1, which is always already due.
    target.tm_isdst = -1;
    return os::local_time_to_epoch(target).value_or(-1);
}

std::string IntervalRotatingFileHandler::time_suffix(std::int64_t t) const {
    return strftime_text(suffix_, os::broken_down_time(static_cast<std::time_t>(t), utc_));
}

std::int64_t IntervalRotatingFileHandler::interval_start(std::int64_t end) const {
    // UTC and plain intervals subtract the length. Local daily and weekly ones step back
    // interval_/DAY calendar days at the same wall-clock time.
    if (utc_ || (when_ != "MIDNIGHT" && !when_.starts_with("W"))) return end - interval_;
    // Rollovers at a time of day: the same time of day, so many calendar days earlier.
    std::tm tm = os::broken_down_time(static_cast<std::time_t>(end), false);
    tm.tm_mday -= static_cast<int>(interval_ / DAY);
    tm.tm_isdst = -1;
    return os::local_time_to_epoch(tm).value_or(-1);
}

bool IntervalRotatingFileHandler::matches_suffix(std::string_view text) const {
    // The length must match. Each 'd' then needs a digit and every other character must be equal,
    // so "dddd-dd-dd" accepts any digits there, real date or not.
    if (text.size() != layout_.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (layout_[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != layout_[i]) {
            return false;
        }
    }
    return true;
}

bool IntervalRotatingFileHandler::should_rollover(LogRecord&) { return now() >= rollover_at_; }

void IntervalRotatingFileHandler::schedule_next(std::int64_t current_time) {
    std::int64_t next = compute_rollover(current_time);
    while (next <= current_time) next += interval_;
    rollover_at_ = next;
}

void IntervalRotatingFileHandler::do_rollover() {
    close_stream();
    const std::int64_t current = now();
    Path dest = baseFilename();
    // The name comes from the scheduled rollover, not the present. For "H" due at 14:00, the file
    // gets the 13:00 suffix even if the record arrives at 14:20.
    dest += "." + ended_interval_suffix();
    dest = rotation_filename(dest);
    // A rotated file of the same name is replaced.
    if (fs::exists(dest)) fs::remove(dest);
    rotate(baseFilename(), dest);
    // backupCount 0 keeps every rotated file.
    if (backup_count_ > 0) {
        for (const auto& old : files_to_delete()) fs::remove(old);
    }
    if (!delay()) open();
    schedule_next(current);
}

std::vector<Path> IntervalRotatingFileHandler::files_to_delete() const {
    std::vector<Path> found;
    const Path dir = baseFilename().parent_path();
    const std::string prefix = os::path_to_utf8(baseFilename().filename()) + ".";
    std::error_code ec;
    // If the directory cannot be read, ec is set and there are no entries, so nothing is deleted.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = os::path_to_utf8(entry.path().filename());
        // Only files named with the base name, a full stop and a suffix-shaped rest are counted;
        // other files are left alone.
        if (name.starts_with(prefix) && matches_suffix(std::string_view(name).substr(prefix.size()))) {
            found.push_back(entry.path());
        }
    }
    if (found.size() < static_cast<std::size_t>(backup_count_)) return {};
    // The fixed-width fields run from year down, so name order is time order. Cutting the newest
    // backupCount off the end leaves only the older files to delete.
    std::sort(found.begin(), found.end());
    found.resize(found.size() - static_cast<std::size_t>(backup_count_));
    return found;
}

}  // namespace platform::logging

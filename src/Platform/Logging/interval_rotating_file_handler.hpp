#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Logging/file_handler.hpp"

namespace platform::logging {

/// A time of day (for rollovers "at" a time).
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

/// The facility's rotation at the end of each time interval (configured as
/// "logging.handlers.TimedRotatingFileHandler"). `when` (case ignored): "S", "M", "H" (seconds, minutes, hours times
/// `interval`), "D" (days), "MIDNIGHT" (each midnight, or each `atTime`), "W0".."W6" (weekly on
/// that day, 0 is Monday, at midnight or `atTime`). The rotated file is the base name, a full
/// stop and the time suffix of the interval that ended: "%Y-%m-%d_%H-%M-%S" cut to the unit of
/// `when` ("%Y-%m-%d" for days and weeks). Keeps the `backupCount` newest rotated files (0: all).
class IntervalRotatingFileHandler : public BaseRotatingHandler {
public:
    /// Throws std::invalid_argument for an unknown `when` or an interval below 1.
    explicit IntervalRotatingFileHandler(const Path& filename, std::string when = "h", int interval = 1,
                                         int backupCount = 0, std::optional<std::string> encoding = std::nullopt,
                                         bool delay = false, bool utc = false,
                                         std::optional<TimeOfDay> atTime = std::nullopt);

    /// Seconds since the epoch of the next rollover.
    std::int64_t rollover_at() const { return rollover_at_; }
    /// The first rollover time after `current_time` by the rotation rules.
    std::int64_t compute_rollover(std::int64_t current_time) const;
    /// The strftime layout of the time suffix.
    const std::string& suffix() const { return suffix_; }
    /// The time suffix for a time.
    std::string time_suffix(std::int64_t t) const;
    /// The start of the interval that ends at the rollover time `end`: `interval` before it,
    /// counted for daily and weekly rotation in local time as calendar days, which last 23 or
    /// 25 hours when the clocks change.
    std::int64_t interval_start(std::int64_t end) const;
    /// The time suffix of the interval that ends at the next rollover: the rotated file's.
    std::string ended_interval_suffix() const { return time_suffix(interval_start(rollover_at_)); }
    /// Whether `text` has the shape of a time suffix (digits where the layout has fields).
    bool matches_suffix(std::string_view text) const;
    const std::string& when() const { return when_; }
    int backupCount() const { return backup_count_; }
    std::int64_t interval() const { return interval_; }
    bool utc() const { return utc_; }

    /// Replaces the clock (seconds since the epoch) and schedules the next rollover from its
    /// time, as construction does from the real one; for tests.
    void set_clock(std::function<std::int64_t()> clock);
    std::int64_t now() const;

protected:
    struct DeferOpenTimed {};
    IntervalRotatingFileHandler(DeferOpenTimed, const Path& filename, std::string when, int interval, int backupCount,
                                std::optional<std::string> encoding, bool delay, bool utc,
                                std::optional<TimeOfDay> atTime);
    bool should_rollover(LogRecord& record) override;
    void do_rollover() override;
    /// The rotated files beyond the newest `backupCount`, oldest first.
    virtual std::vector<Path> files_to_delete() const;
    /// After a rollover at `current_time`, sets the next rollover time.
    void schedule_next(std::int64_t current_time);
    void set_rollover_at(std::int64_t t) { rollover_at_ = t; }

private:
    std::string when_;
    std::int64_t interval_ = 0;
    int backup_count_;
    bool utc_;
    std::optional<TimeOfDay> at_time_;
    int day_of_week_ = 0;
    std::string suffix_;
    std::string layout_;  // the suffix with 'd' for every digit
    std::int64_t rollover_at_ = 0;
    // An existing file's time fixes the first rollover; only without one does a new clock move it.
    bool rollover_from_file_ = false;
    std::function<std::int64_t()> clock_;
};

}  // namespace platform::logging

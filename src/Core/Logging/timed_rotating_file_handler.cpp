/*
 * Rotates a log file by time: the file of each ended interval is written through the configured
 * compressor and line processor under a name with the time suffix after the first full stop, and
 * backups beyond backupCount are deleted. The base class keeps the schedule and the stream;
 * do_rollover and files_to_delete override it, and both rely on the base_ and rest_ split made
 * once in the constructor.
 */
#include "Core/Logging/timed_rotating_file_handler.hpp"

#include <algorithm>

#include "Platform/Os/path_text.hpp"

namespace core::logging {
namespace fs = std::filesystem;
namespace pl = platform::logging;

TimedRotatingFileHandler::TimedRotatingFileHandler(const fs::path& filename, const platform::Value& compression,
                                                   const platform::Value& line_processor,
                                                   std::optional<pl::TimeOfDay> atTime, std::string when, int interval,
                                                   int backupCount, std::optional<std::string> encoding, bool delay,
                                                   bool utc)
    : pl::IntervalRotatingFileHandler(DeferOpenTimed{}, filename, std::move(when), interval, backupCount,
                                      std::move(encoding), delay, utc, atTime),
      compressor_(compressor_creator(compression)()),
      line_processor_(logging_config_object(line_processor)) {
    const std::string name = platform::os::path_to_utf8(baseFilename().filename());
    const auto dot = name.find('.');
    // Split at the first full stop: "x.txt.log" gives base "x" and rest "txt.log"; a name without
    // a full stop leaves rest empty.
    base_ = name.substr(0, dot);
    rest_ = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // Opened only at the end, once the compressor and the name parts are set, and only when not
    // delayed.
    if (!delay) open_or_report();
}

fs::path TimedRotatingFileHandler::rotated_name(const std::string& time_suffix) const {
    // Without an extension in the base name the rotated name is just "B.T".
    const std::string name = base_ + "." + time_suffix + (rest_.empty() ? "" : "." + rest_);
    return baseFilename().parent_path() / platform::os::utf8_to_path(name);
}

void TimedRotatingFileHandler::do_rollover() {
    close_stream();
    // The time is read once, before compressing, and the next rollover is scheduled from that
    // moment.
    const std::int64_t current = now();
    const fs::path dest = rotated_name(ended_interval_suffix());
    fs::path final_name = dest;
    final_name += compressor_->ext();
    // A file already under either name is removed first, so an earlier file of the same interval
    // is replaced.
    for (const auto& p : {dest, final_name}) {
        if (fs::exists(p)) fs::remove(p);
    }
    // A base file that does not exist, as when nothing was written, is not compressed.
    if (fs::exists(baseFilename())) compressor_->compress(baseFilename(), dest, line_processor_);
    if (backupCount() > 0) {
        for (const auto& old : files_to_delete()) fs::remove(old);
    }
    if (!delay()) open();
    schedule_next(current);
}

std::vector<fs::path> TimedRotatingFileHandler::files_to_delete() const {
    const std::string prefix = base_ + ".";
    const std::string tail = (rest_.empty() ? "" : "." + rest_) + compressor_->ext();
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(baseFilename().parent_path(), ec)) {
        const std::string name = platform::os::path_to_utf8(entry.path().filename());
        // Only names with the base prefix; the rest must then be a time suffix, either alone or
        // followed by rest_ and the compressor's extension.
        if (!name.starts_with(prefix)) continue;
        std::string_view rest = std::string_view(name).substr(prefix.size());
        // A compressed backup ends with the compressor's extension; a plain one does not.
        if ((rest.ends_with(tail) && matches_suffix(rest.substr(0, rest.size() - tail.size()))) || matches_suffix(rest))
            found.push_back(entry.path());
    }
    // Fewer matches than backupCount means nothing is deleted.
    if (found.size() < static_cast<std::size_t>(backupCount())) return {};
    std::sort(found.begin(), found.end());
    // Sorted by name, so the oldest come first when the suffixes sort by time; all but the newest
    // backupCount are returned. Five matches with backupCount 2 return the first three.
    found.resize(found.size() - static_cast<std::size_t>(backupCount()));
    return found;
}

}  // namespace core::logging

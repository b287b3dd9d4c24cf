#pragma once
// Writing archive members under a destination directory without ever leaving it, and without
// ever putting anything but a complete, checked file under a final name.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Core/FileTools/copy_into_place.hpp"
#include "Core/FileTools/dir_cursor.hpp"
#include "Platform/Value/date_time.hpp"

struct archive_entry;

namespace kelomanager {

class ArchiveReader;

/// One member could not be written; the others can still be. The text says why, with the
/// system's reason where the system refused.
class MemberWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What a member must hold, as the manifest lists it.
struct ExpectedContent {
    std::uint64_t size = 0;
    std::string digest;  ///< the HASH_ALGORITHM digest in lowercase hexadecimal
    /// The modification time the file gets (a naive time is a local time of this machine);
    /// one the destination cannot keep fails the member.
    std::optional<platform::DateTime> mtime{};
};

/// Writes members below a destination directory: only plain relative names, never through a
/// symbolic link (a link standing where a directory belongs is removed and replaced, never
/// followed). A file is written under a short temporary name of its own directory, created
/// exclusively and unique to this writer, and renamed to its final name only when every write,
/// the close and the checks succeeded; on any failure, a user break included, the temporary
/// file is removed and the final name keeps what it had. Paths are used as given: the working
/// directory is neither needed nor changed. Directories are opened once and kept open while the
/// members stay in them, and files are made, timed and renamed through them.
class SafeDiskWriter {
public:
    /// Suffix of the temporary names; a file of this form (beginning with ".") is taken for a
    /// leftover of an interrupted run.
    static constexpr std::string_view TEMP_SUFFIX = core::filetools::COPY_TEMP_SUFFIX;

    /// What to do with temporary files found in a directory written into: `remove` them when
    /// the caller holds the destination's lock, so that they can only be leftovers of runs
    /// that were killed; `keep` them otherwise, as they may belong to a run still at work.
    enum class Leftovers { keep, remove };

    /// `restore_times`: give files and directories the archive's modification times
    /// (otherwise the caller sets them). Creates the destination when it is missing; throws
    /// std::filesystem::filesystem_error when it cannot.
    SafeDiskWriter(std::filesystem::path dest, bool restore_times, Leftovers leftovers);

    /// Called with the complete, closed temporary file before it is renamed to its final
    /// name; throwing cancels the member.
    using BeforeRename = std::function<void(const std::filesystem::path& temp_file)>;

    /// Writes the current member of `reader` (a regular file) as `name` ("/"-separated,
    /// relative) and returns its size. With `expected`, a member whose size or digest differs
    /// fails, and writing stops as soon as it holds more than the expected size. Throws
    /// MemberWriteError when the member cannot be written, ArchiveReadError when the archive's
    /// data cannot be read, core::UserBreak on a user break.
    std::uintmax_t write_file(ArchiveReader& reader, archive_entry* entry, const std::string& name,
                              const ExpectedContent* expected = nullptr, const BeforeRename& before_rename = {});
    /// The identity of the file the last successful write_file() put in place, where its time
    /// was set and the system gives one: the final check knows the file by it.
    const std::optional<core::filetools::FileIdentity>& last_written() const { return last_written_; }
    /// Makes the directory `name` (relative); with `restore_times`, its time is set by finish().
    void write_directory(archive_entry* entry, const std::string& name);
    /// Gives the directories of write_directory their archive times, deepest first, after
    /// their contents are written. Returns the directories whose time could not be set, with
    /// the reason.
    std::vector<std::pair<std::string, std::string>> finish();

    /// Whether `filename` (one component) has the form of a temporary name.
    static bool is_temp_name(std::string_view filename);

private:
    struct DirTime {
        std::string name;
        std::size_t depth;
        std::int64_t seconds;
        std::uint32_t nanoseconds;
    };
    const core::filetools::DirHandle& prepare_directory(const std::vector<std::string>& parts);
    std::string next_temp_name();

    std::filesystem::path dest_;
    bool restore_times_;
    Leftovers leftovers_;
    std::string run_id_;
    std::uint64_t temp_count_ = 0;
    core::filetools::DirCursor dirs_;
    std::optional<core::filetools::FileIdentity> last_written_;
    std::unordered_set<std::string> swept_;  // directories already cleared of leftovers
    std::vector<DirTime> dir_times_;
};

}  // namespace kelomanager

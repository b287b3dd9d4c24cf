#pragma once
// Writing archive members under a destination directory without ever leaving it, and without
// ever leaving a partly written file under its final name.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

struct archive;
struct archive_entry;

namespace kelomanager {

/// One member could not be written; the others can still be.
class MemberWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Writes members below a destination directory with libarchive's secure checks: no
/// absolute names, no "..", nothing written through a symbolic link (a link standing where a
/// directory or a file belongs is removed and replaced, never followed). A file is written
/// under a temporary name beside its final place and renamed into place when complete.
/// While the writer lives the process works in the destination directory, which the
/// secure checks need; the previous working directory is restored when it is destroyed.
class SafeDiskWriter {
public:
    /// Suffix of the temporary names; a leftover from an interrupted run is reused and
    /// replaced by the next run that writes the same file.
    static constexpr const char* TEMP_SUFFIX = ".kelo-partial";

    /// `restore_times`: give files and directories the archive's times (otherwise the caller
    /// sets them). Creates the destination when it is missing.
    SafeDiskWriter(const std::filesystem::path& dest, bool restore_times);
    ~SafeDiskWriter();
    SafeDiskWriter(const SafeDiskWriter&) = delete;
    SafeDiskWriter& operator=(const SafeDiskWriter&) = delete;

    /// Called with the complete temporary file (relative to the destination) before it is
    /// renamed to its final name; throwing cancels the member.
    using BeforeRename = std::function<void(const std::filesystem::path& temp_file)>;

    /// Writes the current member of `reader` (a regular file) as `name` ("/"-separated,
    /// relative) and returns its size. Throws MemberWriteError when the member cannot be
    /// written (the temporary file is removed), ArchiveReadError when the archive's data
    /// cannot be read.
    std::uintmax_t write_file(archive* reader, archive_entry* entry, const std::string& name,
                              const BeforeRename& before_rename = {});
    /// Makes the directory `name` (relative) with the member's attributes.
    void write_directory(archive_entry* entry, const std::string& name);

    /// The temporary name used for `name`.
    static std::string temp_name(const std::string& name);

private:
    struct WriterFree {
        void operator()(archive* a) const;
    };
    std::filesystem::path previous_dir_;
    std::unique_ptr<archive, WriterFree> writer_;
};

}  // namespace kelomanager

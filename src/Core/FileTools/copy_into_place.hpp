#pragma once
// Copying a file so that the destination name only ever holds the old file or the whole new
// one, with the source's times and permission bits.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace core::filetools {

/// Called after every chunk of a copy and whenever the system interrupted a read or a write
/// for a signal; it may throw (a user break) to abandon the copy.
using CopyCheckpoint = std::function<void()>;

/// Suffix of the temporary names of `copy_into_place` and of every other writer that puts a
/// file in place under its final name only when it is whole; the names begin with ".".
inline constexpr std::string_view COPY_TEMP_SUFFIX = ".kelo-partial";

/// Whether `filename` (one component) has the form of those temporary names: "." followed by at
/// least one character and COPY_TEMP_SUFFIX.
bool is_temp_name(std::string_view filename);

/// Removes the files (not directories) of `dir` whose names have the temporary form: leftovers
/// of runs that were killed while writing. Only for a caller that holds the lock of the
/// directory tree, so that no file of a writer still at work goes. A failure only leaves the
/// file. Returns how many were removed.
std::size_t remove_temp_leftovers(const std::filesystem::path& dir);

/// Copies the regular file `from` (links followed) to `to`: the data goes to a new file of
/// `to`'s directory under a short temporary name of its own, created exclusively (never through
/// a link), every write and the close checked; it gets the source's modification and access
/// times and permission bits (on Windows the read-only attribute) and is then renamed over
/// `to`. A link at `to` is replaced, never followed; on Windows a read-only file at `to` loses
/// that attribute first, and one held open by a running program is renamed aside. On any
/// failure, and when `checkpoint` throws, the temporary file is removed and `to` keeps what it
/// had. Throws std::filesystem::filesystem_error with the system's reason and the path.
void copy_into_place(const std::filesystem::path& from, const std::filesystem::path& to,
                     const CopyCheckpoint& checkpoint = {});

namespace detail {
/// "." + 16 random hexadecimal digits + COPY_TEMP_SUFFIX.
std::filesystem::path copy_temp_name();
}  // namespace detail

}  // namespace core::filetools

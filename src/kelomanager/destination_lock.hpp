#pragma once
// One run at a time in a destination directory.
#include <filesystem>
#include <optional>
#include <string_view>

#include "Core/FileTools/lock_file.hpp"

namespace kelomanager {

/// The lock file in the destination directory; it stays there between runs.
inline constexpr std::string_view LOCK_FILE_NAME = ".kelomanager.lock";

/// Takes the advisory lock of `dest` (creating the directory when missing) for the caller's
/// scope. When another run holds it, informs "Waiting for another run that is " + `doing` +
/// " DEST..." once and waits, answering a user break (core::UserBreak) while it waits. When no
/// lock can be taken at all (a read-only destination, a file in its place), the run goes on
/// without one: it logs why at WARNING and returns nullopt; the extraction then meets the same
/// obstacle and reports it for each file.
[[nodiscard]] std::optional<core::filetools::LockFile> lock_destination(const std::filesystem::path& dest,
                                                                        std::string_view doing = "extracting to");

}  // namespace kelomanager

#pragma once
// Moving a file of this process's own onto its final name instead of copying it.
#include <filesystem>
#include <system_error>

namespace core::filetools {

/// Moves `from` onto `to` when that gives the same file that `copy_into_place` would: one
/// atomic rename within a file system, which keeps the data, the times and the permission bits
/// (a link at `to` is replaced, not followed). Sets `ec` and changes nothing when the move is
/// not possible (another file system) or not the same as a copy: on Windows a moved file keeps
/// the access rights it had where it came from, where a copy takes those of its new directory,
/// so there this never moves. The caller then copies.
void move_into_place(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

}  // namespace core::filetools

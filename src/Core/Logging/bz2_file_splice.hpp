#pragma once
// Rewriting part of a bzip2 log file in place, so that a process killed at any moment leaves
// every record readable.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace core::logging {

/// The bytes [from, to) of a file. Throws std::system_error with the system's reason when it
/// cannot be read, std::runtime_error when it is shorter than `to`.
std::string read_file_bytes(const std::filesystem::path& path, std::uint64_t from, std::uint64_t to);

/// Writes `data` as the whole content of `path` (created or truncated). Throws std::system_error
/// with the system's reason; a file that could not be written completely is removed.
void write_file_bytes(const std::filesystem::path& path, std::string_view data);

/// Where `splice_bz2_file` keeps its journal: the path with ".journal" appended.
std::filesystem::path splice_journal_path(const std::filesystem::path& path);

/// The content of a journal that puts `new_tail` in place of everything from `from` on.
std::string bz2_splice_journal(std::uint64_t from, std::string_view new_tail);

/// Replaces the bytes [from, to) of the file at `path` by `replacement` and keeps the bytes
/// after `to`. The new tail is first written whole to the journal (with the offset it belongs
/// at), then put in place, then the journal is removed: a process killed in between leaves a
/// journal that `recover_bz2_splice` completes. Throws on failure; until the journal is
/// complete the file is untouched.
void splice_bz2_file(const std::filesystem::path& path, std::uint64_t from, std::uint64_t to,
                     std::string_view replacement);

/// Completes a splice of `path` that a killed process left unfinished, or removes a journal
/// that was never completed (the file was not touched then). Returns whether a splice was
/// completed. Throws when the journal cannot be applied or removed.
bool recover_bz2_splice(const std::filesystem::path& path);

}  // namespace core::logging

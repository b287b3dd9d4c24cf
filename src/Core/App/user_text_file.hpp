#pragma once
// Reading a text file that a user wrote.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace core::app {

/// The largest user text file read: far beyond any hand-written file, small enough that a file
/// given by mistake (a disk image, a log) is refused before it is read into memory.
inline constexpr std::uint64_t MAX_USER_TEXT_FILE_SIZE = std::uint64_t{16} * 1024 * 1024;

/// The decoded text of the file at `filename` with line feeds as line ends
/// (`decode_user_input_file_contents` with `encoding` and the system's encoding). Throws UserError
/// "missing file" when nothing is there, the same with a cause ("not a regular file but a
/// directory") when something else than a regular file is (links are followed); UserError "file
/// too large: ..." beyond `max_size` bytes; UserError "error reading file" with the system's
/// reason as a user error beneath it; or the errors of decoding. The messages name no file:
/// callers say which one through `operation_context`. Opening never waits on a FIFO.
std::string read_user_text_file(const std::filesystem::path& filename,
                                const std::optional<std::string>& encoding = std::nullopt,
                                std::uint64_t max_size = MAX_USER_TEXT_FILE_SIZE);

}  // namespace core::app

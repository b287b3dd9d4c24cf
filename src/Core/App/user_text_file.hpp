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

/// Whose files are read: anyone's, or only those that may configure this program (their owner
/// is the running user or the administrator and no one else may change them:
/// `platform::os::why_file_is_untrusted`).
enum class FileOwners { anyone, trusted };

/// The decoded text of the file at `filename` with line feeds as line ends
/// (`decode_user_input_file_contents` with `encoding` and the system's encoding). Throws UserError
/// "missing file" when nothing is there, the same with a cause ("not a regular file but a
/// directory") when something else than a regular file is (links are followed); UserError "file
/// too large: ..." beyond `max_size` bytes; UserError "error reading file" with the system's
/// reason as a user error beneath it; or the errors of decoding. The messages name no file:
/// callers say which one through `operation_context`. Opening never waits on a FIFO. With
/// `FileOwners::trusted`, a file that may not configure this program throws UserError "not
/// trusted: " and the reason; the file opened is the one checked, so nothing can be swapped in.
std::string read_user_text_file(const std::filesystem::path& filename,
                                const std::optional<std::string>& encoding = std::nullopt,
                                std::uint64_t max_size = MAX_USER_TEXT_FILE_SIZE,
                                FileOwners owners = FileOwners::anyone);

}  // namespace core::app

#pragma once
// Console modes of the standard streams, above all virtual-terminal processing, which makes the
// Windows console interpret ANSI sequences. On other hosts there is nothing to switch: modes
// read as 0 and setting them does nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core::win {

inline constexpr std::uint32_t ENABLE_PROCESSED_OUTPUT = 1;
inline constexpr std::uint32_t ENABLE_WRAP_AT_EOL_OUTPUT = 2;
inline constexpr std::uint32_t ENABLE_VIRTUAL_TERMINAL_PROCESSING = 4;
inline constexpr std::uint32_t DISABLE_NEWLINE_AUTO_RETURN = 8;

/// The mode of the stream's console device ("stdout", "stderr", "stdin"), 0 when it cannot be
/// read. Throws std::out_of_range for an unknown name and std::system_error when the process
/// has no console device to open.
std::uint32_t get_console_mode(std::string_view stream_name);

/// Sets the mode of the stream's console device; failure to set it is not reported.
void set_console_mode(std::string_view stream_name, std::uint32_t mode);

/// Sets the bits of `mask` to those of `flags`, keeping all other bits, when they differ from
/// the current ones, and then arranges for the old mode to be written back when the process
/// ends (restorations run once, newest first). When they already agree nothing is done.
void update_console_mode(std::string_view stream_name, std::uint32_t flags, std::uint32_t mask);

struct StreamModeOptions {
    bool wrap_at_eol = true;
    bool newline_auto_return = false;
    bool enable_processed_output = true;
    bool enable_virtual_terminal_processing = true;
};

/// Sets the whole mode of the stream's standard handle at once (15 with the defaults); nothing
/// is restored. Throws std::logic_error "newline_auto_return == False requires
/// enable_virtual_terminal_processing == True" before any system call for that combination.
void set_console_stream_mode(std::string_view stream_name, const StreamModeOptions& options = {});

/// Turns on virtual-terminal processing of the console output (restored at exit) when the
/// standard output or the standard error is a terminal; otherwise does nothing.
void init();

/// The restorations registered so far, oldest first: stream name and mode to write back.
std::vector<std::pair<std::string, std::uint32_t>> pending_console_mode_restorations();
/// Runs the registered restorations now, newest first, and forgets them (also run at exit).
void run_console_mode_restorations();

}  // namespace core::win

#pragma once
// What the programs ask of the terminal or console behind the standard streams, and the few
// settings they change on it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace platform::os {

/// Whether the descriptor `fd` (0, 1 or 2 for the standard streams) is an interactive terminal.
bool is_terminal(int fd);

struct TerminalSize {
    int columns = 0;
    int lines = 0;
};

/// The size of the terminal of standard output; nothing without one.
std::optional<TerminalSize> terminal_size();

/// The mode of the console device `device` (such as "\\.\CONOUT$"), opened with the stdio mode
/// `open_mode` and closed again; 0 when it cannot be read, and always 0 where consoles have no
/// modes (POSIX systems). Throws std::system_error when the device cannot be opened.
std::uint32_t console_device_mode(std::string_view device, std::string_view open_mode);

/// Sets the mode of the console device `device` (opened as console_device_mode opens it);
/// failure to set it is not reported. Does nothing where consoles have no modes.
void set_console_device_mode(std::string_view device, std::string_view open_mode, std::uint32_t mode);

/// Sets the console mode of the standard handle number `std_handle` (-10, -11 or -12 on
/// Windows); failure is not reported. Does nothing where consoles have no modes.
void set_std_handle_console_mode(int std_handle, std::uint32_t mode);

/// While alive, the terminal of standard input does not show what is typed (for passwords); it
/// is restored on every path. Does nothing when standard input is no terminal.
class [[nodiscard]] StdinEchoOff {
public:
    StdinEchoOff();
    ~StdinEchoOff();
    StdinEchoOff(const StdinEchoOff&) = delete;
    StdinEchoOff& operator=(const StdinEchoOff&) = delete;
    /// Whether the echo was turned off (false when standard input is not a terminal).
    bool active() const { return saved_ != nullptr; }

private:
    struct Saved;  // the terminal's or console's previous mode
    std::unique_ptr<Saved> saved_;
};

}  // namespace platform::os

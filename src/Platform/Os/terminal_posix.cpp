// POSIX terminals have no console modes: modes read as 0 and setting them does nothing.
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "Platform/Os/terminal.hpp"

namespace platform::os {

// isatty returns 1 only for a terminal and 0 otherwise.
bool is_terminal(int fd) { return ::isatty(fd) == 1; }

std::optional<TerminalSize> terminal_size() {
    struct winsize ws {};
    // Fails when standard output is no terminal, such as a file or a pipe, which gives nullopt.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return std::nullopt;
    return TerminalSize{ws.ws_col, ws.ws_row};
}

std::uint32_t console_device_mode(std::string_view, std::string_view) { return 0; }

void set_console_device_mode(std::string_view, std::string_view, std::uint32_t) {}

void set_std_handle_console_mode(int, std::uint32_t) {}

struct StdinEchoOff::Saved {
    termios mode{};
};

StdinEchoOff::StdinEchoOff() {
    // Saved is kept only after echo is really off. So if either call fails, active() stays false
    // and the destructor restores nothing.
    auto saved = std::make_unique<Saved>();
    if (::tcgetattr(STDIN_FILENO, &saved->mode) != 0) return;
    termios quiet = saved->mode;
    // Only ECHO is cleared; line editing and all other flags stay as they were.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH waits for pending output to be written and throws away unread input, both here and
    // when the mode is restored.
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0) saved_ = std::move(saved);
}

StdinEchoOff::~StdinEchoOff() {
    if (saved_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_->mode);
}

}  // namespace platform::os

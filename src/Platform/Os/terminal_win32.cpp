// The Windows console: modes are read and set on the console devices (CONOUT$, CONIN$) opened
// through the C run-time, so that a redirected standard stream does not hide the console.
#include "Platform/Os/open_file.hpp"
#include "Platform/Os/terminal.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace platform::os {

namespace {

using File = platform::os::UniqueFile;

// Opens the device through the C run-time and throws std::system_error with errno when it cannot.
// The returned UniqueFile closes it when the caller lets it go.
File open_device(std::string_view device, std::string_view open_mode) {
    File f(std::fopen(std::string(device).c_str(), std::string(open_mode).c_str()));
    if (!f) throw std::system_error(errno, std::generic_category(), "cannot open " + std::string(device));
    return f;
}

// The Win32 handle behind a C stream, found through its run-time descriptor; the stream still owns
// it.
HANDLE os_handle(std::FILE* f) { return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(f))); }

}  // namespace

bool is_terminal(int fd) { return ::_isatty(fd) != 0; }

std::optional<TerminalSize> terminal_size() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) return std::nullopt;
    // srWindow is the visible window with inclusive edges, hence the +1: Left 0 and Right 79 give
    // 80 columns.
    return TerminalSize{info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

std::uint32_t console_device_mode(std::string_view device, std::string_view open_mode) {
    const File f = open_device(device, open_mode);
    // Stays 0 when GetConsoleMode fails, as it does on a handle that is no console.
    DWORD mode = 0;
    ::GetConsoleMode(os_handle(f.get()), &mode);
    return mode;
}

void set_console_device_mode(std::string_view device, std::string_view open_mode, std::uint32_t mode) {
    // The device stays open only for this call and is closed when f goes out of scope, just after
    // the mode is set.
    const File f = open_device(device, open_mode);
    ::SetConsoleMode(os_handle(f.get()), mode);
}

// The number is cast to DWORD, the form GetStdHandle takes, so -11 is STD_OUTPUT_HANDLE.
void set_std_handle_console_mode(int std_handle, std::uint32_t mode) {
    ::SetConsoleMode(::GetStdHandle(static_cast<DWORD>(std_handle)), mode);
}

// The input handle and its mode from before echo was turned off, which the destructor puts back.
struct StdinEchoOff::Saved {
    HANDLE handle;
    DWORD mode;
};

StdinEchoOff::StdinEchoOff() {
    const HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when standard input is redirected from a file or a pipe; echo is then
    // left alone and active() is false.
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return;
    // The old mode is saved only once the new one is set, so a failed set leaves nothing to
    // restore.
    if (::SetConsoleMode(handle, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)))
        saved_ = std::make_unique<Saved>(Saved{handle, mode});
}

StdinEchoOff::~StdinEchoOff() {
    if (saved_) ::SetConsoleMode(saved_->handle, saved_->mode);
}

}  // namespace platform::os

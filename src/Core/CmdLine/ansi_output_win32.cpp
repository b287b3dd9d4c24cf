#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "Core/CmdLine/ansi_output.hpp"

namespace core::cmdline {

// The Windows console interprets ANSI sequences once virtual terminal processing is on; output
// that is not a console keeps them (no C-level stream filter is available here).
struct AnsiOutputGuard::Impl {};

bool is_terminal(int fd) { return ::_isatty(fd) != 0; }

int console_columns() {
    if (const auto columns = columns_from_environment()) return *columns;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

AnsiOutputGuard::AnsiOutputGuard() : impl_(std::make_unique<Impl>()) {
    for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = ::GetStdHandle(which);
        DWORD mode = 0;
        if (::GetConsoleMode(handle, &mode)) ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

AnsiOutputGuard::~AnsiOutputGuard() = default;

std::unique_ptr<AnsiOutputGuard> enable_ansi_handling() { return std::make_unique<AnsiOutputGuard>(); }

}  // namespace core::cmdline

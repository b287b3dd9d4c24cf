// The Windows console: modes are read and set on the console devices (CONOUT$, CONIN$) opened
// through the C run-time, so that a redirected standard stream does not hide the console.
// Our header comes first: <windows.h> defines the STD_*_HANDLE names as macros.
#include "Core/Win/console_api.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace core::win {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open_device(const StreamInfo& stream) {
    File f(std::fopen(std::string(stream.device).c_str(), std::string(stream.open_mode).c_str()));
    if (!f) throw std::system_error(errno, std::generic_category(), "cannot open " + std::string(stream.device));
    return f;
}

HANDLE os_handle(std::FILE* f) { return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(f))); }

class Win32ConsoleApi final : public ConsoleApi {
public:
    std::uint32_t get_device_mode(const StreamInfo& stream) override {
        const File f = open_device(stream);
        DWORD mode = 0;
        ::GetConsoleMode(os_handle(f.get()), &mode);
        return mode;
    }
    void set_device_mode(const StreamInfo& stream, std::uint32_t mode) override {
        const File f = open_device(stream);
        ::SetConsoleMode(os_handle(f.get()), mode);
    }
    void set_std_handle_mode(int std_handle, std::uint32_t mode) override {
        ::SetConsoleMode(::GetStdHandle(static_cast<DWORD>(std_handle)), mode);
    }
    bool is_terminal(const StreamInfo& stream) override { return ::_isatty(stream.fd) != 0; }
    std::optional<TerminalSize> terminal_size() override {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) return std::nullopt;
        return TerminalSize{info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
    }
};

}  // namespace

std::unique_ptr<ConsoleApi> detail::make_platform_console_api() { return std::make_unique<Win32ConsoleApi>(); }

}  // namespace core::win

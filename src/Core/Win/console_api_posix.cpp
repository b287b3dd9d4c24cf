// POSIX hosts have no console modes: modes read as 0 and setting them does nothing. Terminal
// tests and the terminal size come from the standard descriptors.
#include <sys/ioctl.h>
#include <unistd.h>

#include "Core/Win/console_api.hpp"

namespace core::win {

namespace {

class PosixConsoleApi final : public ConsoleApi {
public:
    std::uint32_t get_device_mode(const StreamInfo&) override { return 0; }
    void set_device_mode(const StreamInfo&, std::uint32_t) override {}
    void set_std_handle_mode(int, std::uint32_t) override {}
    bool is_terminal(const StreamInfo& stream) override { return ::isatty(stream.fd) == 1; }
    std::optional<TerminalSize> terminal_size() override {
        struct winsize ws {};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return std::nullopt;
        return TerminalSize{ws.ws_col, ws.ws_row};
    }
};

}  // namespace

std::unique_ptr<ConsoleApi> detail::make_platform_console_api() { return std::make_unique<PosixConsoleApi>(); }

}  // namespace core::win

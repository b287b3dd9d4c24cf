#pragma once
// The standard streams of the process and the operating-system console operations behind them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "Platform/Os/terminal.hpp"

namespace core::win {

// The standard handle numbers of the Windows API. <windows.h> defines the same names as
// macros: include this header before it.
inline constexpr int STD_INPUT_HANDLE = -10;
inline constexpr int STD_OUTPUT_HANDLE = -11;
inline constexpr int STD_ERROR_HANDLE = -12;

/// One row of the stream table: the stream's name, its descriptor as the process started with
/// it, its standard handle number, its console device and the device's open mode.
struct StreamInfo {
    std::string_view name;
    int fd;
    int std_handle;
    std::string_view device;
    std::string_view open_mode;
};

/// The row of "stdout", "stderr" or "stdin"; throws std::out_of_range for any other name.
const StreamInfo& stream_info(std::string_view name);

using TerminalSize = platform::os::TerminalSize;

/// The operating-system side of the console layer. The platform's implementation calls the OS
/// module; tests put a fake in its place.
class ConsoleApi {
public:
    virtual ~ConsoleApi() = default;
    /// Opens the stream's console device, reads its mode (0 when that fails) and closes it.
    /// Throws std::system_error when the device cannot be opened.
    virtual std::uint32_t get_device_mode(const StreamInfo& stream) = 0;
    /// Opens the stream's console device, sets its mode (failure not reported) and closes it.
    virtual void set_device_mode(const StreamInfo& stream, std::uint32_t mode) = 0;
    /// Sets the mode of the standard handle `std_handle` (failure not reported).
    virtual void set_std_handle_mode(int std_handle, std::uint32_t mode) = 0;
    /// Whether the start-time stream is an interactive terminal.
    virtual bool is_terminal(const StreamInfo& stream) = 0;
    /// The size of the terminal of the start-time standard output, nothing without one.
    virtual std::optional<TerminalSize> terminal_size() = 0;
};

/// The console operations in use (the platform's unless a test replaced them).
ConsoleApi& console_api();

/// Puts `api` in place of the console operations for its lifetime (tests).
class [[nodiscard]] ScopedConsoleApi {
public:
    explicit ScopedConsoleApi(ConsoleApi& api);
    ~ScopedConsoleApi();
    ScopedConsoleApi(const ScopedConsoleApi&) = delete;
    ScopedConsoleApi& operator=(const ScopedConsoleApi&) = delete;

private:
    ConsoleApi* previous_;
};

}  // namespace core::win

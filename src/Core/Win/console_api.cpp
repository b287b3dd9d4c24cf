/*
 * Holds the table of the three standard streams, looks rows up by name, and routes console
 * operations either to a test override or to a platform object that forwards each call to
 * platform::os. ScopedConsoleApi installs an override by atomic exchange and puts back the
 * previous pointer when it is destroyed, so nested scopes must end in reverse order of creation.
 */
#include "Core/Win/console_api.hpp"

#include <array>
#include <atomic>
#include <stdexcept>
#include <string>

namespace core::win {

namespace {

// stdout and stderr share the console output device. Each row lists name, descriptor, standard
// handle, device and open mode in that order.
constexpr std::array<StreamInfo, 3> STREAMS = {{
    {"stdout", 1, STD_OUTPUT_HANDLE, "\\\\.\\CONOUT$", "w"},
    {"stderr", 2, STD_ERROR_HANDLE, "\\\\.\\CONOUT$", "w"},
    {"stdin", 0, STD_INPUT_HANDLE, "\\\\.\\CONIN$", "r"},
}};

// POSIX terminals have no console modes: there the OS module reads them as 0 and sets nothing.
class OsConsoleApi final : public ConsoleApi {
public:
    std::uint32_t get_device_mode(const StreamInfo& stream) override {
        return platform::os::console_device_mode(stream.device, stream.open_mode);
    }
    void set_device_mode(const StreamInfo& stream, std::uint32_t mode) override {
        platform::os::set_console_device_mode(stream.device, stream.open_mode, mode);
    }
    void set_std_handle_mode(int std_handle, std::uint32_t mode) override {
        platform::os::set_std_handle_console_mode(std_handle, mode);
    }
    bool is_terminal(const StreamInfo& stream) override { return platform::os::is_terminal(stream.fd); }
    std::optional<TerminalSize> terminal_size() override { return platform::os::terminal_size(); }
};

// A function-local static is initialized on first use, so the slot exists before any translation
// unit reads it.
std::atomic<ConsoleApi*>& override_slot() {
    static std::atomic<ConsoleApi*> slot{nullptr};
    return slot;
}

}  // namespace

// A linear, case-sensitive exact comparison over the three rows.
const StreamInfo& stream_info(std::string_view name) {
    for (const auto& s : STREAMS)
        if (s.name == name) return s;
    throw std::out_of_range("unknown stream name: '" + std::string(name) + "'");
}

// A non-null override always wins. The platform object is built only the first time no override is
// set.
ConsoleApi& console_api() {
    if (ConsoleApi* api = override_slot().load()) return *api;
    static OsConsoleApi system;
    return system;
}

ScopedConsoleApi::ScopedConsoleApi(ConsoleApi& api) : previous_(override_slot().exchange(&api)) {}

ScopedConsoleApi::~ScopedConsoleApi() { override_slot().store(previous_); }

}  // namespace core::win

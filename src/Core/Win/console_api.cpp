#include "Core/Win/console_api.hpp"

#include <array>
#include <atomic>
#include <stdexcept>
#include <string>

namespace core::win {

namespace {

constexpr std::array<StreamInfo, 3> STREAMS = {{
    {"stdout", 1, STD_OUTPUT_HANDLE, "\\\\.\\CONOUT$", "w"},
    {"stderr", 2, STD_ERROR_HANDLE, "\\\\.\\CONOUT$", "w"},
    {"stdin", 0, STD_INPUT_HANDLE, "\\\\.\\CONIN$", "r"},
}};

std::atomic<ConsoleApi*>& override_slot() {
    static std::atomic<ConsoleApi*> slot{nullptr};
    return slot;
}

}  // namespace

const StreamInfo& stream_info(std::string_view name) {
    for (const auto& s : STREAMS)
        if (s.name == name) return s;
    throw std::out_of_range("unknown stream name: '" + std::string(name) + "'");
}

ConsoleApi& console_api() {
    if (ConsoleApi* api = override_slot().load()) return *api;
    static const std::unique_ptr<ConsoleApi> platform = detail::make_platform_console_api();
    return *platform;
}

ScopedConsoleApi::ScopedConsoleApi(ConsoleApi& api) : previous_(override_slot().exchange(&api)) {}

ScopedConsoleApi::~ScopedConsoleApi() { override_slot().store(previous_); }

}  // namespace core::win

#pragma once
// A capturing echo channel for tests: every chunk that echo writes is kept.
#include <string>
#include <string_view>
#include <vector>

#include "Core/CmdLine/debug_ctx.hpp"
#include "velkor/detail/vq/echo.hpp"

namespace vq::testing {

class CapturedEcho {
public:
    CapturedEcho()
        : state_(echo_indent(), [this](std::string_view chunk) {
              chunks.emplace_back(chunk);
              text.append(chunk);
          }) {}

    EchoState& state() { return state_; }
    /// Options that send echo to this channel.
    EchoOptions options(EchoOptions base = {}) {
        base.get_echo_state = [this]() -> EchoState& { return state_; };
        return base;
    }

    std::string text;
    std::vector<std::string> chunks;

private:
    EchoState state_;
};

/// Restores the process-wide console settings that tests change.
struct ConsoleReset {
    ConsoleReset() { reset(); }
    ~ConsoleReset() { reset(); }
    static void reset() {
        echo_indent().reset_for_tests();
        core::cmdline::reset_debug_ctx_for_tests();
    }
};

}  // namespace vq::testing

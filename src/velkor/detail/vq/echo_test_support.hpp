#pragma once
// A capturing echo channel for tests: every chunk that echo writes is kept.
#include <string>
#include <string_view>
#include <vector>

#include "Core/CmdLine/debug_ctx.hpp"
#include "velkor/detail/vq/echo.hpp"
#include "velkor/detail/vq/echo_state.hpp"
#include "velkor/detail/vq/env_options.hpp"
#include "velkor/detail/vq/terminal_detection.hpp"
#include "velkor/detail/vq/user_input.hpp"

namespace vq::testing {

// The styles echo writes, as its output shows them.
inline const std::string B = "\x1b[1m";  // bold
inline const std::string R = "\x1b[0m";  // reset
inline const std::string BLUE = "\x1b[34;1m";
inline const std::string GREEN = "\x1b[32;1m";
inline const std::string GRAY = "\x1b[30;1m";
inline const std::string YELLOW = "\x1b[33;1m";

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

/// Restores the process-wide and per-thread console settings that tests change, so that no test
/// depends on what an earlier one left behind.
struct ConsoleReset {
    ConsoleReset() { reset(); }
    ~ConsoleReset() { reset(); }
    static void reset() {
        echo_indent().reset_for_tests();
        core::cmdline::reset_debug_ctx_for_tests();
        get_thread_local_echo_state().set_indent_next_line(true);
        set_input_stream_for_tests(nullptr);
        set_env_reader_for_tests(nullptr);
        reset_terminal_answers_for_tests();
    }
};

}  // namespace vq::testing

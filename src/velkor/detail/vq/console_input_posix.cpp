#include <termios.h>
#include <unistd.h>

#include "velkor/detail/vq/echo_state.hpp"
#include "velkor/detail/vq/user_input.hpp"

namespace vq {
namespace {

// Turns the terminal's echo off for its lifetime when standard input is a terminal.
class HiddenInput {
public:
    HiddenInput() {
        if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~HiddenInput() {
        if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;
    bool active() const { return active_; }

private:
    termios saved_{};
    bool active_ = false;
};

}  // namespace

std::string read_input_line(bool hide_input) {
    if (!hide_input || !detail::reading_stdin()) return detail::read_stdin_line();
    std::string line;
    bool hidden = false;
    {
        const HiddenInput guard;
        hidden = guard.active();
        line = detail::read_stdin_line();
    }
    // The Enter that ended the hidden line was not shown either.
    if (hidden) get_thread_local_echo_state().print_line_chunk("\n");
    return line;
}

}  // namespace vq

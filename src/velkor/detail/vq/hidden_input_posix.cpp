/*
 * Turns off terminal echo on POSIX: it keeps the termios mode of standard input, clears ECHO, and
 * the destructor puts the kept mode back.
 */
#include <termios.h>
#include <unistd.h>

#include "velkor/detail/vq/hidden_input.hpp"

namespace vq::detail {

struct HiddenInput::Saved {
    termios mode{};
};

HiddenInput::HiddenInput() {
    auto saved = std::make_unique<Saved>();
    // This fails when standard input is not a terminal. saved_ then stays null and active() is
    // false.
    if (::tcgetattr(STDIN_FILENO, &saved->mode) != 0) return;
    termios quiet = saved->mode;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The mode is kept only if the change took effect, so the destructor restores only what was
    // changed.
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0) saved_ = std::move(saved);
}

HiddenInput::~HiddenInput() {
    if (saved_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_->mode);
}

}  // namespace vq::detail

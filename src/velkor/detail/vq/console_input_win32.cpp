/*
 * Reads one line of standard input, with the console's echo switched off when hidden input is
 * asked for and standard input is a console. HiddenInput restores the saved mode in its
 * destructor, so the mode comes back before the line feed is printed, also when reading throws.
 */
#include <windows.h>

#include "velkor/detail/vq/echo_state.hpp"
#include "velkor/detail/vq/user_input.hpp"

namespace vq {
namespace {

// Turns the console's echo off for its lifetime when standard input is a console.
class HiddenInput {
public:
    HiddenInput() : handle_(::GetStdHandle(STD_INPUT_HANDLE)) {
        // When standard input is not a console, GetConsoleMode fails and the guard stays inactive,
        // so the destructor restores nothing.
        if (handle_ == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle_, &saved_)) return;
        active_ = ::SetConsoleMode(handle_, saved_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
    }
    ~HiddenInput() {
        if (active_) ::SetConsoleMode(handle_, saved_);
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;
    bool active() const { return active_; }

private:
    HANDLE handle_;
    DWORD saved_ = 0;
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
    // The Enter key was not echoed, so without this line feed the next output would stay on the
    // prompt's line.
    if (hidden) get_thread_local_echo_state().print_line_chunk("\n");
    return line;
}

}  // namespace vq

/*
 * Turns off console echo on Windows: it keeps the input console's handle and mode, clears
 * ENABLE_ECHO_INPUT, and the destructor restores the kept mode.
 */
#include <windows.h>

#include "velkor/detail/vq/hidden_input.hpp"

namespace vq::detail {

struct HiddenInput::Saved {
    HANDLE handle;
    DWORD mode;
};

HiddenInput::HiddenInput() {
    const HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when standard input is not a console, such as a pipe or a file, and
    // echo is then left alone.
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return;
    // The previous mode is stored only when the new one was accepted.
    if (::SetConsoleMode(handle, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)))
        saved_ = std::make_unique<Saved>(Saved{handle, mode});
}

HiddenInput::~HiddenInput() {
    if (saved_) ::SetConsoleMode(saved_->handle, saved_->mode);
}

}  // namespace vq::detail

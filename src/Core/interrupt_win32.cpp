#include <windows.h>

#include <atomic>

#include "Core/interrupt.hpp"

namespace core {
namespace detail {
extern std::atomic<bool> interrupt_flag;
}

namespace {

// Set once the program has unwound after a break: a closed console window waits for it.
HANDLE cleanup_finished_event() {
    static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

// The system ends the process soon after a close, log-off or shutdown event is handled, about
// five seconds after it arrives: the handler waits for the unwinding a little less than that.
constexpr DWORD CLOSE_WAIT_MS = 4500;

BOOL WINAPI on_console_ctrl(DWORD type) {
    switch (type) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            // A second break while the first is still pending: let the default handler end the process.
            return detail::interrupt_flag.exchange(true) ? FALSE : TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The process ends when this returns: the run unwinds meanwhile, as after Ctrl+C.
            detail::interrupt_flag.store(true);
            if (const HANDLE event = cleanup_finished_event()) ::WaitForSingleObject(event, CLOSE_WAIT_MS);
            return TRUE;
        default: return FALSE;
    }
}

}  // namespace

void install_interrupt_handler() {
    (void)cleanup_finished_event();
    ::SetConsoleCtrlHandler(on_console_ctrl, TRUE);
}

void interrupt_cleanup_finished() {
    if (const HANDLE event = cleanup_finished_event()) ::SetEvent(event);
}

}  // namespace core

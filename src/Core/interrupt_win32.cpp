#include <windows.h>

#include <atomic>

#include "Core/interrupt.hpp"

namespace core {
namespace detail {
extern std::atomic<bool> interrupt_flag;
}

namespace {

BOOL WINAPI on_console_ctrl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    // A second break while the first is still pending: let the default handler end the process.
    return detail::interrupt_flag.exchange(true) ? FALSE : TRUE;
}

}  // namespace

void install_interrupt_handler() { ::SetConsoleCtrlHandler(on_console_ctrl, TRUE); }

}  // namespace core

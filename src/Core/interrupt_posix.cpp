#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "Core/interrupt.hpp"

namespace core {
namespace detail {
extern std::atomic<bool> interrupt_flag;
}

namespace {

extern "C" void on_break_signal(int signo) {
    if (detail::interrupt_flag.exchange(true)) {
        // A second break while the first is still pending: the program is not listening.
        ::signal(signo, SIG_DFL);
        ::raise(signo);
    }
}

}  // namespace

void install_interrupt_handler() {
    struct sigaction action {};
    action.sa_handler = on_break_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: blocking reads return EINTR and can check the flag
    // A request to end (kill's default) and a closed terminal end the run as Ctrl+C does, through
    // every guard: temporary files and directories go, nothing stays half-written.
    for (const int signo : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signo, &action, nullptr);
}

void interrupt_cleanup_finished() {}

}  // namespace core

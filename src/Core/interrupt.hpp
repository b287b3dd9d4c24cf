#pragma once
// User breaks: a console signal handler only sets a flag; long loops and blocking reads
// call check_interrupt(), which turns the flag into a core::UserBreak that unwinds every guard.

namespace core {

/// Installs the handler for Ctrl+C and for the other ways a run is told to end: SIGTERM and
/// SIGHUP on POSIX systems; Ctrl+Break and the closing of the console window (and log-off and
/// shutdown) on Windows. Each sets the flag, so that the run unwinds through its guards as after
/// Ctrl+C. A second Ctrl+C (or signal) while the first is still pending ends the process at once.
/// A closed console window ends the process when the handler returns, so the handler waits
/// (a few seconds at most) for `interrupt_cleanup_finished`.
void install_interrupt_handler();

/// Called once the run has unwound after a break; lets a closing console window end the process
/// (nothing on POSIX systems).
void interrupt_cleanup_finished();

/// Whether a user break is pending.
bool interrupt_requested();

/// Throws core::UserBreak when a user break is pending (and clears it).
void check_interrupt();

/// Sets or clears the pending flag, as the handler does (for tests and for callers that
/// learn of a break in another way, such as EINTR from a blocking read).
void set_interrupt_requested(bool requested);

}  // namespace core

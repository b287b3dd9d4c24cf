#pragma once
// User breaks: a console signal handler only sets a flag; long loops and blocking reads
// call check_interrupt(), which turns the flag into a core::UserBreak that unwinds every guard.

namespace core {

/// Installs the handler for Ctrl+C (and Ctrl+Break on Windows). The first break sets the
/// flag; a second one while the first is still pending ends the process at once.
void install_interrupt_handler();

/// Whether a user break is pending.
bool interrupt_requested();

/// Throws core::UserBreak when a user break is pending (and clears it).
void check_interrupt();

/// Sets or clears the pending flag, as the handler does (for tests and for callers that
/// learn of a break in another way, such as EINTR from a blocking read).
void set_interrupt_requested(bool requested);

}  // namespace core

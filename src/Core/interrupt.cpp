#include "Core/interrupt.hpp"

#include <atomic>

#include "Core/errors.hpp"

namespace core {

namespace detail {
// Written from the signal handler: a lock-free atomic is async-signal-safe.
std::atomic<bool> interrupt_flag{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace detail

bool interrupt_requested() { return detail::interrupt_flag.load(std::memory_order_relaxed); }

void set_interrupt_requested(bool requested) { detail::interrupt_flag.store(requested, std::memory_order_relaxed); }

void check_interrupt() {
    if (detail::interrupt_flag.exchange(false, std::memory_order_relaxed)) throw UserBreak{};
}

}  // namespace core

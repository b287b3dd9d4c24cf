#pragma once
// Records the call stack of every throw, so that an error that nobody handles can still be
// reported with the place it came from (the stack is unwound by the time main() sees it).
#include <boost/stacktrace.hpp>
#include <optional>

namespace core::inspect::detail {

/// Remembers the stack of a throw of `object` (the thrown object's address) for this thread.
void record_throw(const void* object);

/// The stack recorded for the thrown object at `object`, or nothing.
std::optional<boost::stacktrace::stacktrace> recorded_trace(const void* object);

/// Whether throws are recorded on this platform. Referring to it also makes the linker keep
/// the hook, which a sanitizer's own definition would otherwise leave out.
bool throw_hook_linked();

}  // namespace core::inspect::detail

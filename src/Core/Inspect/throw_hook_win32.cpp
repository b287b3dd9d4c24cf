// Windows throws through the run-time's own machinery; no stack is recorded there, and
// reports of unhandled errors show the stack where they were caught instead.
#include "Core/Inspect/throw_recorder.hpp"

namespace core::inspect::detail {
bool throw_hook_linked() { return false; }
}  // namespace core::inspect::detail

// Every throw passes through here first: the stack is recorded, then the run-time's own
// __cxa_throw does the throwing. The C++ run-time looks this symbol up dynamically, so the
// program's definition comes first; the next one (the run-time's, or a sanitizer's
// interceptor in front of it) is found with dlsym(RTLD_NEXT).
#include <dlfcn.h>

#include <cstdlib>

#include "Core/Inspect/throw_recorder.hpp"

namespace {
// The type parameter is a std::type_info*; the compiler declares the function with void*.
using CxaThrow = void (*)(void*, void*, void (*)(void*));

CxaThrow next_cxa_throw() {
    static const CxaThrow next = reinterpret_cast<CxaThrow>(::dlsym(RTLD_NEXT, "__cxa_throw"));
    return next;
}
}  // namespace

namespace core::inspect::detail {
bool throw_hook_linked() { return true; }
}  // namespace core::inspect::detail

// The C++ run-time's own name: defining it interposes on the run-time's function, which is
// reached through dlsym(RTLD_NEXT) above.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destructor)(void*)) {
    core::inspect::detail::record_throw(object);
    const CxaThrow next = next_cxa_throw();
    if (next == nullptr) std::abort();
    next(object, type, destructor);
    std::abort();  // the run-time's __cxa_throw does not return
}

#include "Core/CmdLine/debug_ctx.hpp"

namespace core::cmdline {

// A function-local static: it is created on the first call and shared by every caller.
DebugCtx& debug_ctx() {
    static DebugCtx ctx;
    return ctx;
}

void reset_debug_ctx_for_tests() { debug_ctx() = DebugCtx(); }

}  // namespace core::cmdline

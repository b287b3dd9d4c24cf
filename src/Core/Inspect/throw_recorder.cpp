#include "Core/Inspect/throw_recorder.hpp"

#include <array>
#include <cstddef>
#include <utility>

namespace core::inspect::detail {
namespace {

// A few recent throws per thread: a live error is among them unless many others were thrown
// (and caught) since, in which case its report simply has no stack.
constexpr std::size_t SLOTS = 32;

struct Ring {
    std::array<std::pair<const void*, boost::stacktrace::stacktrace>, SLOTS> entries{};
    std::size_t next = 0;
};

Ring& ring() {
    thread_local Ring r;
    return r;
}

thread_local bool recording = false;

}  // namespace

void record_throw(const void* object) {
    if (recording) return;  // capturing a stack may itself throw (bad_alloc): do not recurse
    recording = true;
    try {
        Ring& r = ring();
        r.entries[r.next % SLOTS] = {object, boost::stacktrace::stacktrace(2, 64)};
        ++r.next;
    } catch (...) {}
    recording = false;
}

std::optional<boost::stacktrace::stacktrace> recorded_trace(const void* object) {
    if (!throw_hook_linked()) return std::nullopt;
    const Ring& r = ring();
    for (std::size_t i = 0; i < SLOTS && i < r.next; ++i) {
        const auto& entry = r.entries[(r.next - 1 - i) % SLOTS];
        if (entry.first == object) return entry.second;
    }
    return std::nullopt;
}

}  // namespace core::inspect::detail

/*
 * Implements StopAndExplore, which records its caller's place when it is made, and the guard that
 * absorbs it by copying its variables into a scope and printing where it came from.
 */
#include "Core/Inspect/stop_and_explore.hpp"

#include <iostream>

#include "Core/Inspect/src_info.hpp"

namespace core::inspect {

StopAndExplore::StopAndExplore(platform::Mapping locals, platform::Mapping globals, std::source_location where)
    : std::runtime_error(""), context_{std::move(globals), std::move(locals)}, src_info_(inspect::src_info(where)) {}

void handle_stop_and_explore(const std::function<void()>& body, platform::Mapping& scope, std::ostream* out) {
    try {
        body();
    } catch (const StopAndExplore& e) {
        for (const auto& [key, value] : e.context().globals) scope.set(key, value);
        // Locals are copied after globals, so for a name found in both, the local is set last.
        for (const auto& [key, value] : e.context().locals) scope.set(key, value);
        std::ostream& stream = out ? *out : std::cout;
        stream << "StopAndExplore was thrown in function " << e.src_info()
               << ".\nYou can now explore local and global variables available at the point of exception raising.";
        stream.flush();
    }
}

}  // namespace core::inspect

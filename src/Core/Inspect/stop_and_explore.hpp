#pragma once
// A developer's error that carries the variables of the code that raised it.
#include <functional>
#include <source_location>
#include <stdexcept>
#include <string>

#include "Platform/Value/value.hpp"

namespace core::inspect {

/// The variables captured where a StopAndExplore was made.
struct Context {
    platform::Mapping globals{};
    platform::Mapping locals{};
};

/// Raised to stop and look at the variables of the raising code. Its message is empty.
class StopAndExplore : public std::runtime_error {
public:
    /// C++ cannot enumerate a function's variables: the raising code passes those it wants seen.
    explicit StopAndExplore(platform::Mapping locals = {}, platform::Mapping globals = {},
                            std::source_location where = std::source_location::current());
    const Context& context() const { return context_; }
    /// "function (file:line)" of the raising code.
    const std::string& src_info() const { return src_info_; }

private:
    Context context_;
    std::string src_info_;
};

/// Runs `body`; a StopAndExplore from it is absorbed: its variables are copied into `scope`,
/// and "StopAndExplore was thrown in function <src_info>.\nYou can now explore local and global
/// variables available at the point of exception raising." is written to `out` (default:
/// standard output). Every other error passes.
void handle_stop_and_explore(const std::function<void()>& body, platform::Mapping& scope, std::ostream* out = nullptr);

}  // namespace core::inspect

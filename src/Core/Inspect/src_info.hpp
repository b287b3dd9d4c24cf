#pragma once
// Texts that name code and its place: "func (file:line)".
#include <optional>
#include <source_location>
#include <string>

namespace core::inspect {

/// What is known about a piece of code.
struct SrcInfo {
    std::optional<std::string> filename{};
    std::string func_name{};
    std::optional<int> line_no{};
    std::optional<std::string> module_name{};
};

/// The component (when known) and a full stop, the name, then " (file:line)"; parts that are
/// not known are dropped with their separators: no file gives the name alone, no line gives
/// the file without colon.
std::string src_info(const SrcInfo& info);

/// The code at `where` (by default the caller): its function name and " (file:line)".
std::string src_info(std::source_location where = std::source_location::current());

/// The record behind `src_info(where)`.
SrcInfo src_info_of(const std::source_location& where);

/// Any plain function, as `function_src_info` takes it (a cast to this type keeps the address).
using AnyFunction = void (*)();

/// The plain function at `function`: its name and the file and line where it is defined, as
/// the debug information gives them (Boost.Stacktrace's frame of the address). Nothing when
/// there is no name to read (no debug information; Windows builds show addresses only).
std::optional<SrcInfo> function_src_info(AnyFunction function);

}  // namespace core::inspect

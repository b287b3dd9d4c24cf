/*
 * Looks for a tool on PATH or takes a stated need and turns it into a verdict: present (with the
 * tool's path), or missing, which fails the test in CI and skips it elsewhere.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "support/required_tool.hpp"

namespace test_support {
namespace {

// Returns the first regular file called name, in PATH order, that this process may execute, or an
// empty path; an unset PATH finds nothing. An empty entry stands for the working directory: in
// "/bin:" the trailing empty entry is tried as "./name".
std::filesystem::path on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    const std::string dirs(path);
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path dir = end > start ? dirs.substr(start, end - start) : ".";  // "" is "."
        const std::filesystem::path candidate = dir / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace

ToolCheck check_tool(std::string_view name) {
    const std::string tool(name);
    if (auto found = on_path(tool); !found.empty()) return {ToolCheck::Present, "", std::move(found)};
    if (in_ci())
        return {ToolCheck::Fail,
                tool + " is not on PATH; CI must have it (the base system or scripts/install-deps provides it)",
                {}};
    return {ToolCheck::Skip, tool + " is not on PATH (the base system or scripts/install-deps provides it)", {}};
}

ToolCheck check_requirement(std::string why_not) {
    if (why_not.empty()) return {ToolCheck::Present, "", {}};
    if (in_ci()) return {ToolCheck::Fail, why_not + "; CI must have it", {}};
    return {ToolCheck::Skip, std::move(why_not), {}};
}

}  // namespace test_support

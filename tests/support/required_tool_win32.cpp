/*
 * On Windows every tool check is a skip, in CI as well; a requirement is present when its reason
 * is empty and a skip otherwise.
 */
#include <string>

#include "support/required_tool.hpp"

namespace test_support {

ToolCheck check_tool(std::string_view name) {
    return {ToolCheck::Skip,
            std::string(name) + " is not part of Windows: checks by outside tools run on POSIX systems",
            {}};
}

ToolCheck check_requirement(std::string why_not) {
    if (why_not.empty()) return {ToolCheck::Present, "", {}};
    return {ToolCheck::Skip, std::move(why_not), {}};
}

}  // namespace test_support

#include <string>

#include "support/required_tool.hpp"

namespace test_support {

ToolCheck check_tool(std::string_view name) {
    return {ToolCheck::Skip,
            std::string(name) + " is not part of Windows: checks by outside tools run on POSIX systems",
            {}};
}

}  // namespace test_support

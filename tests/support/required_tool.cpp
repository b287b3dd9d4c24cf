/*
 * Tells whether the CI variable is set to true or 1, in any letter case.
 */
#include "support/required_tool.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace test_support {

bool in_ci() {
    const char* value = std::getenv("CI");
    if (value == nullptr) return false;
    std::string text(value);
    // The unsigned char parameter keeps bytes above 127 valid for tolower.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text == "true" || text == "1";
}

}  // namespace test_support

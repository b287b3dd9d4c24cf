/*
 * Builds terminal escape strings by concatenation; parameters and targets go in unchecked.
 */
#include "Platform/Text/sgr.hpp"

namespace platform::text {

// Example: starting from empty, 1 gives "1", and 31 then gives "1;31".
void append_sgr_parameter(std::string& parameters, int number) {
    if (!parameters.empty()) parameters += ';';
    parameters += std::to_string(number);
}

std::string sgr(std::string_view parameters) {
    std::string out = "\x1b[";
    out += parameters;
    out += 'm';
    return out;
}

std::string sgr_styled(std::string_view parameters, std::string_view text) {
    std::string out = sgr(parameters);
    out += text;
    out += SGR_RESET;
    return out;
}

std::string hyperlink_start(std::string_view target) {
    std::string out = "\x1b]8;;";
    out += target;
    out += "\x1b\\";
    return out;
}

}  // namespace platform::text

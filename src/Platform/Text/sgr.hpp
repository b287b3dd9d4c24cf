#pragma once
// Writing terminal styles: SGR (Select Graphic Rendition) sequences and OSC 8 hyperlinks.
#include <string>
#include <string_view>

namespace platform::text {

/// Ends every style: ESC "[0m".
inline constexpr std::string_view SGR_RESET = "\x1b[0m";

/// Appends one SGR parameter number to a parameter list ("1;31"), with ";" after earlier ones.
void append_sgr_parameter(std::string& parameters, int number);

/// ESC "[" + `parameters` + "m".
std::string sgr(std::string_view parameters);

/// `text` between `sgr(parameters)` and SGR_RESET.
std::string sgr_styled(std::string_view parameters, std::string_view text);

/// ESC "]8;;" + `target` + ESC "\": text written after it links to `target`.
std::string hyperlink_start(std::string_view target);

/// ESC "]8;;" ESC "\": the end of a hyperlink's text.
inline constexpr std::string_view HYPERLINK_END = "\x1b]8;;\x1b\\";

}  // namespace platform::text

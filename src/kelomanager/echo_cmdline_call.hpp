#pragma once
// Showing the command line of a call, as the user would type it.
#include <vector>

#include "Platform/Value/value.hpp"
#include "velkor/detail/vq/echo.hpp"

namespace kelomanager {

/// Unless quiet mode is on: masks confidential parts, takes each part's text, joins them by the
/// Windows command-prompt quoting rules (line breaks inside a part kept as they are) and echoes
/// the line in blue. `options` are passed on to echo (its style is replaced).
void echo_cmdline_call(const std::vector<platform::Value>& parts, vq::EchoOptions options = {});

/// The line `echo_cmdline_call` shows, without masking.
std::string cmdline_call_text(const std::vector<std::string>& parts);

}  // namespace kelomanager

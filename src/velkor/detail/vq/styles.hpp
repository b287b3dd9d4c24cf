#pragma once
// The styles the console library uses by name.
#include "Core/CmdLine/colors.hpp"

namespace vq {

using Style = core::cmdline::Style;

/// Echo's default style and the yes/no question's: bold.
Style default_style();
/// Shown command lines: green.
Style cmdline_style();
/// Shown directory changes: the same as `cmdline_style`.
Style scm_style();

}  // namespace vq

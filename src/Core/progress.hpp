#pragma once
// The progress factory: a display with the five standard columns, drawing on standard output
// unless told otherwise.
#include <memory>

#include "Platform/Term/progress_display.hpp"

namespace core {

/// A new, not yet started display with the given settings (0 or no `refresh_per_second` means
/// 10). Without a console it draws on standard output, which is taken as a terminal when the
/// console layer says so, with the console's width and colours on a terminal only. Start and
/// stop it with platform::term::LiveProgress.
std::unique_ptr<platform::term::ProgressDisplay> progress(platform::term::ProgressSettings settings = {});

/// The standard-output console described above.
platform::term::ProgressConsole stdout_progress_console();

}  // namespace core

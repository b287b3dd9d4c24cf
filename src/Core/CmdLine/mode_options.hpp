#pragma once
// The four mode options every program accepts; their callbacks store into debug_ctx.
#include <memory>
#include <string>

#include "Core/CmdLine/option.hpp"

namespace core::cmdline {

/// The option of the table entry "debug", "verbose", "quiet" or "debug-logging-config": a
/// boolean flag, default false, not handed to the command; its callback stores the final
/// value with the matching setter of debug_ctx. "debug" also turns the logging facility's
/// full reports of handler failures on or off (platform::logging::set_full_error_reports).
std::shared_ptr<Option> make_mode_option(const std::string& key);

/// Attach their option to the command being prepared. The first three leave it unchanged
/// when an option of the same name is already attached.
CommandDef debug_option(CommandDef f);
CommandDef verbose_option(CommandDef f);
CommandDef quiet_option(CommandDef f);
CommandDef debug_logging_config_option(CommandDef f);

}  // namespace core::cmdline

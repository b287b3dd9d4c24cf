/*
 * Logs a function call at DEBUG with its named arguments, after confidential values are masked.
 * The rendered call is passed as the argument to "calling %s", so it is never read as format text.
 */
#include "Core/Logging/log_func_call.hpp"

#include "Core/App/confidential.hpp"
#include "Core/TextTools/rich_format.hpp"

namespace core::logging {

void log_call(const CallableMsgLoggerAdapter& log, const std::string& func_name, const platform::Mapping& args,
              const std::source_location& where) {
    const platform::Value masked = core::app::hide_confidential(platform::Value(args));
    const platform::Mapping& shown = masked.is_mapping() ? masked.as_mapping() : args;
    log.debug(Message("calling %s", where), core::texttools::format_function_call(func_name, shown));
}

}  // namespace core::logging

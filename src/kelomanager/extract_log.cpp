/*
 * Names the extraction logger and provides inform, which puts one message both in the log and on
 * the console.
 */
#include "kelomanager/extract_log.hpp"

#include "kelomanager/program_names.hpp"
#include "velkor/detail/vq/echo.hpp"

namespace kelomanager {

core::logging::CallableMsgLoggerAdapter extract_logger() {
    return core::logging::getLogger(std::string(PROG_NAME) + ".extract");
}

void inform(const std::string& text) {
    extract_logger().info("%s", text);
    vq::echo(platform::Value(text));
}

}  // namespace kelomanager

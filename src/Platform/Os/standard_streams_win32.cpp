/*
 * The Windows build: the body is empty, so every call returns at once.
 */
#include "Platform/Os/standard_streams.hpp"

namespace platform::os {

void open_missing_standard_streams() noexcept {}

}  // namespace platform::os

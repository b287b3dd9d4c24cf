/*
 * Reports no resources on Windows, so callers must accept an empty result.
 */
#include "support/process_resources.hpp"

namespace test_support {

std::optional<ProcessResources> process_resources() { return std::nullopt; }

}  // namespace test_support

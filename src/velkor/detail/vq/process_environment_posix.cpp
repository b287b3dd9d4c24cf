/*
 * Reads the POSIX process environment from environ into a mapping from names to text values.
 */
#include "velkor/detail/vq/env_changes.hpp"

extern char** environ;

namespace vq {

EnvMapping process_environment() {
    EnvMapping env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const auto eq = text.find('=');
        // The split is at the first '=', so values may contain '='. Entries without '=' are
        // skipped, and a repeated name keeps its last value.
        if (eq != std::string::npos) env[text.substr(0, eq)] = platform::Value(text.substr(eq + 1));
    }
    return env;
}

}  // namespace vq

/*
 * Sends every environment read through one replaceable reader held in a function-local static;
 * with no reader set, the real environment is read.
 */
#include "Platform/Os/environment.hpp"

#include <mutex>

namespace platform::os {

namespace {

struct ReplacedEnvironment {
    std::mutex mutex;
    EnvironmentReader reader;
};

ReplacedEnvironment& replaced_environment() {
    static ReplacedEnvironment replaced;
    return replaced;
}

}  // namespace

std::optional<std::string> environment_variable(const std::string& name) {
    EnvironmentReader reader;
    {
        ReplacedEnvironment& replaced = replaced_environment();
        const std::lock_guard lock(replaced.mutex);
        // The reader is copied out under the lock and called after unlocking. A reader that itself
        // calls set_environment_reader then cannot deadlock, and a concurrent replacement cannot
        // destroy it mid-call.
        reader = replaced.reader;
    }
    return reader ? reader(name) : detail::system_environment_variable(name);
}

void set_environment_reader(EnvironmentReader reader) {
    ReplacedEnvironment& replaced = replaced_environment();
    const std::lock_guard lock(replaced.mutex);
    replaced.reader = std::move(reader);
}

}  // namespace platform::os

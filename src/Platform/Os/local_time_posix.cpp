/*
 * POSIX broken_down_time, using the reentrant gmtime_r and localtime_r so that no shared static
 * buffer is touched.
 */
#include <ctime>

#include "Platform/Os/local_time.hpp"

namespace platform::os {

std::tm broken_down_time(std::time_t t, bool utc) {
    std::tm tm{};
    if (utc) {
        ::gmtime_r(&t, &tm);
    } else {
        ::localtime_r(&t, &tm);
    }
    return tm;
}

}  // namespace platform::os

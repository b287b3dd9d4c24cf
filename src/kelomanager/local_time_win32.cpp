/*
 * Windows form: breaks a time_t into this machine's local calendar time.
 */
#include "kelomanager/local_time.hpp"

#include <ctime>

namespace kelomanager::detail {

std::tm local_broken_down_time(std::time_t t) {
    std::tm tm{};
    ::localtime_s(&tm, &t);
    return tm;
}

}  // namespace kelomanager::detail

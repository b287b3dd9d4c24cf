#pragma once
// Times as Windows stores them: 100 ns ticks since 1601-01-01 UTC.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <optional>

namespace core::filetools::detail {

/// The FILETIME of `seconds` since 1970 and `nanoseconds` (below 1000000000, cut to 100 ns);
/// nullopt for a time that FILETIME cannot hold.
inline std::optional<FILETIME> to_filetime(std::int64_t seconds, std::uint32_t nanoseconds) {
    constexpr std::int64_t EPOCH_DIFFERENCE = 11644473600;  // seconds from 1601 to 1970
    constexpr std::int64_t TICKS_PER_SECOND = 10000000;
    constexpr std::int64_t MAX_SECONDS = INT64_MAX / TICKS_PER_SECOND - EPOCH_DIFFERENCE - 1;
    if (nanoseconds >= 1000000000u || seconds < -EPOCH_DIFFERENCE || seconds > MAX_SECONDS) return std::nullopt;
    const auto ticks = static_cast<std::uint64_t>((seconds + EPOCH_DIFFERENCE) * TICKS_PER_SECOND + nanoseconds / 100);
    FILETIME time{};
    time.dwLowDateTime = static_cast<DWORD>(ticks & 0xffffffffu);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

}  // namespace core::filetools::detail

#pragma once
// Times as Windows keeps them in a FILETIME: 100-nanosecond ticks since 1601-01-01 UTC, which
// reach the year 30828.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "Platform/Os/file_times.hpp"

namespace platform::os::win32 {

inline constexpr std::int64_t TICKS_FROM_1601_TO_1970 = 116444736000000000;
inline constexpr std::int64_t TICKS_PER_SECOND = 10000000;

/// The ticks of `time` as one number.
inline std::uint64_t filetime_ticks(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

/// The FILETIME of `when`, its nanoseconds cut to 100 ns; nullopt for nanoseconds outside 0 to
/// 999999999 or a time that FILETIME cannot hold.
inline std::optional<FILETIME> to_filetime(FileTime when) {
    constexpr std::int64_t MIN_SECONDS = -TICKS_FROM_1601_TO_1970 / TICKS_PER_SECOND;
    constexpr std::int64_t MAX_SECONDS =
        (std::numeric_limits<std::int64_t>::max() - TICKS_FROM_1601_TO_1970) / TICKS_PER_SECOND - 1;
    if (when.nanoseconds < 0 || when.nanoseconds >= 1000000000 || when.seconds < MIN_SECONDS ||
        when.seconds > MAX_SECONDS)
        return std::nullopt;
    const auto ticks =
        static_cast<std::uint64_t>(when.seconds * TICKS_PER_SECOND + when.nanoseconds / 100 + TICKS_FROM_1601_TO_1970);
    FILETIME time{};
    time.dwLowDateTime = static_cast<DWORD>(ticks & 0xffffffffu);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

/// `time` as seconds since 1970 (floored) and nanoseconds; nullopt for ticks beyond int64.
inline std::optional<FileTime> from_filetime(const FILETIME& time) {
    const std::uint64_t raw = filetime_ticks(time);
    if (raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    // Ticks since 1601 less those up to 1970 cannot overflow.
    const std::int64_t ticks = static_cast<std::int64_t>(raw) - TICKS_FROM_1601_TO_1970;
    std::int64_t seconds = ticks / TICKS_PER_SECOND;
    std::int64_t rest = ticks % TICKS_PER_SECOND;
    if (rest < 0) {
        --seconds;
        rest += TICKS_PER_SECOND;
    }
    return FileTime{seconds, rest * 100};
}

}  // namespace platform::os::win32

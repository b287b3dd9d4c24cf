#pragma once
// The upper halves (80-FF) of the Windows code pages; the lower halves are ASCII.
#include <array>

namespace platform::text {

/// Marks a byte that the code page leaves undefined (no byte of these pages maps to U+0000).
inline constexpr char16_t UNDEFINED = 0;

using CodePage = std::array<char16_t, 128>;

extern const CodePage CP1250;
extern const CodePage CP1252;

}  // namespace platform::text

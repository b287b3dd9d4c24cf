#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "Platform/Text/system_encoding.hpp"

namespace platform::text {

// The system locale's ANSI code page, not the process's: the programs' application manifest makes
// the process code page UTF-8 (GetACP() answers 65001), while files saved by the system's editors
// in "ANSI" are in the code page of the system locale (cp1250 on Central European systems).
std::string preferred_encoding() {
    DWORD code_page = 0;
    // By the locale's name: wine refuses LOCALE_NAME_SYSTEM_DEFAULT itself.
    wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
    const int got = GetSystemDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH) == 0
                        ? 0
                        : GetLocaleInfoEx(locale, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                                          reinterpret_cast<LPWSTR>(&code_page), sizeof(code_page) / sizeof(WCHAR));
    // A locale with no ANSI code page of its own (Unicode-only ones answer 0) keeps the process's.
    if (got == 0 || code_page == 0) code_page = GetACP();
    return "cp" + std::to_string(code_page);
}

}  // namespace platform::text

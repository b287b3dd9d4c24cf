/*
 * Reads the Windows process environment from the wide environment block. Each entry is converted
 * to UTF-8, and entries that hold no name, such as the shell's per-drive directories, are skipped.
 */
#include <windows.h>

#include <cwchar>

#include "velkor/detail/vq/env_changes.hpp"

namespace vq {
namespace {

std::string to_utf8(const wchar_t* text, int length) {
    // A first call with no buffer returns the needed size in bytes. A second call fills a string
    // of exactly that size, and no NUL is added because an explicit length is given.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

EnvMapping process_environment() {
    EnvMapping env;
    wchar_t* block = ::GetEnvironmentStringsW();
    if (!block) return env;
    // The block is a list of NUL-terminated strings that ends with an empty one. Each step moves
    // past an entry and its terminator.
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
        const std::string text = to_utf8(entry, static_cast<int>(std::wcslen(entry)));
        // Entries such as "=C:=C:\dir" that begin with "=" are the shell's per-drive directories.
        const auto eq = text.find('=', 1);
        if (text.empty() || text[0] == '=' || eq == std::string::npos) continue;
        // The name ends at the first '=' after the first character, so "A=b=c" maps A to "b=c".
        env[text.substr(0, eq)] = platform::Value(text.substr(eq + 1));
    }
    ::FreeEnvironmentStringsW(block);
    return env;
}

}  // namespace vq

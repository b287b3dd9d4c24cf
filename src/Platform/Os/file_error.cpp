/*
 * Builds the filesystem_error exceptions that the file functions throw, and strips them back to
 * text, using the platform's os_error and last_os_error.
 */
#include "Platform/Os/file_error.hpp"

#include <string_view>

namespace platform::os::detail {

void throw_file_error(const std::string& what, const std::filesystem::path& path, int code) {
    throw std::filesystem::filesystem_error(what, path, os_error(code));
}

void throw_last_file_error(const char* what, const std::filesystem::path& path) {
    // Read before anything else can overwrite it.
    const int code = last_os_error();
    throw_file_error(what, path, code);
}

std::string file_error_text(const std::filesystem::filesystem_error& error) {
    std::string text = error.what();
    // libstdc++ writes "filesystem error: WHAT: REASON [PATH1] [PATH2]".
    constexpr std::string_view PREFIX = "filesystem error: ";
    if (text.starts_with(PREFIX)) text.erase(0, PREFIX.size());
    // path2 is removed first because it is written last. For "cannot move: R [/a/b] [/c/d]",
    // removing " [/c/d]" and then " [/a/b]" leaves "cannot move: R". A suffix that does not match,
    // as in another library's format, is kept.
    for (const auto* path : {&error.path2(), &error.path1()}) {
        if (path->empty()) continue;
        const std::string suffix = " [" + path->string() + "]";
        if (text.ends_with(suffix)) text.erase(text.size() - suffix.size());
    }
    return text;
}

}  // namespace platform::os::detail

/*
 * Rebuilds the arguments from the wide command line and converts each one to UTF-8. The array from
 * CommandLineToArgvW is freed by LocalFree through a unique_ptr on every return. If parsing fails,
 * argv is used as given.
 */
#include "Core/CmdLine/program_arguments.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <memory>

namespace core::cmdline {
namespace {

std::string to_utf8(const wchar_t* text) {
    // A length of -1 makes the size count the terminating zero, so an empty string yields 1.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // 0 means the conversion failed and 1 means an empty string; both give an empty result.
    if (n <= 1) return {};
    std::string result(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), n, nullptr, nullptr);
    result.pop_back();  // the terminating zero
    return result;
}

struct LocalFreer {
    void operator()(wchar_t** p) const { ::LocalFree(p); }
};

}  // namespace

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreer> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!wide) return {argv + 1, argv + argc};
    std::vector<std::string> args;
    // Starts at 1 to skip the program name, matching the POSIX version.
    for (int i = 1; i < count; ++i) args.push_back(to_utf8(wide.get()[i]));
    return args;
}

}  // namespace core::cmdline

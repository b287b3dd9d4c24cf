#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <random>
#include <string>
#include <system_error>

#include "Core/FileTools/path_text.hpp"
#include "Core/Pack/private_temp_dir.hpp"

namespace core::pack::detail {

// Windows has no mkdtemp: CreateDirectoryW is atomic and fails on an existing name, so a
// random name that is taken is drawn again. The user's temporary path is the user's own, and
// a directory made in it inherits its access rights.
std::filesystem::path make_private_dir(const std::filesystem::path& parent, std::string_view prefix) {
    static constexpr wchar_t DIGITS[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    const std::wstring base = core::filetools::utf8_to_path(prefix).wstring();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = base;
        for (int i = 0; i < 12; ++i) name += DIGITS[random() % 36];
        const std::filesystem::path candidate = parent / name;
        if (::CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
        const DWORD error = ::GetLastError();
        if (error != ERROR_ALREADY_EXISTS)
            throw std::filesystem::filesystem_error("cannot make a temporary directory", parent,
                                                    std::error_code(static_cast<int>(error), std::system_category()));
    }
    throw std::filesystem::filesystem_error("cannot make a temporary directory", parent,
                                            std::make_error_code(std::errc::file_exists));
}

bool is_own_directory(const std::filesystem::path& dir) {
    const DWORD attributes = ::GetFileAttributesW(dir.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace core::pack::detail

#include <windows.h>

#include <random>
#include <system_error>

#include "support/temp_dir.hpp"

namespace test_support::detail {

// Windows has no mkdtemp: CreateDirectoryW is atomic and fails on an existing name, so a random
// name that is taken is simply drawn again.
std::filesystem::path make_unique_directory(const std::filesystem::path& parent) {
    static constexpr wchar_t DIGITS[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = L"kelo-test-";
        for (int i = 0; i < 8; ++i) name += DIGITS[random() % 36];
        const std::filesystem::path candidate = parent / name;
        if (::CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
        const DWORD error = ::GetLastError();
        if (error != ERROR_ALREADY_EXISTS)
            throw std::system_error(static_cast<int>(error), std::system_category(),
                                    "cannot make a temporary directory in " + parent.string());
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists),
                            "no free temporary directory name in " + parent.string());
}

}  // namespace test_support::detail

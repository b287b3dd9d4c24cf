#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>
#include <memory>

#include "Platform/Dirs/standard_dirs.hpp"

namespace platform::dirs {
namespace {

namespace fs = std::filesystem;

struct CoTaskMemFree_ {
    void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};

// Known folders can be redirected (a roaming profile, a policy): ask the shell, and fall back on
// the environment only where it cannot answer.
fs::path known_folder(REFKNOWNFOLDERID id, const wchar_t* fallback_env) {
    wchar_t* raw = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &raw);
    const std::unique_ptr<wchar_t, CoTaskMemFree_> owned(raw);
    if (SUCCEEDED(hr) && raw != nullptr) return fs::path(raw);
    if (const wchar_t* value = _wgetenv(fallback_env); value != nullptr && value[0] != L'\0') return fs::path(value);
    return fs::path(L"C:\\");
}

}  // namespace

fs::path home_dir() { return known_folder(FOLDERID_Profile, L"USERPROFILE"); }
fs::path user_data_dir() { return known_folder(FOLDERID_RoamingAppData, L"APPDATA"); }
fs::path user_config_dir() { return known_folder(FOLDERID_LocalAppData, L"LOCALAPPDATA"); }
fs::path user_cache_dir() { return known_folder(FOLDERID_LocalAppData, L"LOCALAPPDATA"); }
fs::path user_log_dir() { return user_config_dir() / L"Logs"; }
fs::path site_data_dir() { return known_folder(FOLDERID_ProgramData, L"ProgramData"); }
fs::path site_config_dir() { return known_folder(FOLDERID_ProgramData, L"ProgramData"); }

}  // namespace platform::dirs

/*
 * Windows version of the trust check. It reads the file's owner SID from its security descriptor
 * and accepts SYSTEM, the Administrators group or the user in the process token. Buffers the
 * system allocates are released with LocalFree.
 */
#define NOMINMAX
#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <system_error>
#include <vector>

#include "Platform/Os/file_trust.hpp"

namespace platform::os {

namespace {

struct LocalFreeDeleter {
    void operator()(void* p) const { LocalFree(p); }
};

std::string win32_message(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

// The SID's text form ("S-1-5-21-..."), or "an unknown account".
std::string sid_text(PSID sid) {
    LPSTR text = nullptr;
    // ConvertSidToStringSidA allocates the text with LocalAlloc, hence the LocalFree deleter.
    if (!ConvertSidToStringSidA(sid, &text)) return "an unknown account";
    const std::unique_ptr<char, LocalFreeDeleter> owned(text);
    return std::string("the account ") + text;
}

// The SID of the user the process runs as, in `buffer`.
PSID process_user(std::vector<unsigned char>& buffer) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    DWORD size = 0;
    // This first call only asks for the size; its expected insufficient-buffer failure is ignored.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer.resize(size);
    const BOOL got = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    // The returned SID points into `buffer`, so it is valid only while the caller's vector lives
    // unresized.
    return got ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid : nullptr;
}

}  // namespace

std::optional<std::string> why_file_is_untrusted(std::intptr_t native_handle) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = GetSecurityInfo(reinterpret_cast<HANDLE>(native_handle), SE_FILE_OBJECT,
                                         OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &descriptor);
    if (status != ERROR_SUCCESS) return "its owner cannot be read: " + win32_message(status);
    // The owner SID points into this descriptor, which is therefore kept until the function
    // returns.
    const std::unique_ptr<void, LocalFreeDeleter> owned(descriptor);
    if (owner == nullptr) return "it has no owner";
    if (IsWellKnownSid(owner, WinLocalSystemSid) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid))
        return std::nullopt;
    std::vector<unsigned char> buffer;
    const PSID self = process_user(buffer);
    if (self != nullptr && EqualSid(owner, self)) return std::nullopt;
    return "it belongs to " + sid_text(owner) +
           ", and only the files of the current user, of SYSTEM and of the Administrators are trusted";
}

}  // namespace platform::os

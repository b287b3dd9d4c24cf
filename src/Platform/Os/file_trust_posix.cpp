/*
 * Decides from fstat's owner and mode whether a configuration file may be obeyed, and words a
 * refusal with the owner's account and the permission bits. Ownership is checked first, so another
 * user's file is reported for its owner even when it is also world-writable.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/Os/file_trust.hpp"

namespace platform::os {

namespace {

// "user alice (1001)", or "user 1001" when the account has no name.
std::string account_text(uid_t uid) {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no size, and 16384 bytes is used then. A lookup that
    // still fails yields the bare number.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return "user " + std::string(found->pw_name) + " (" + std::to_string(uid) + ")";
    return "user " + std::to_string(uid);
}

// The permission bits as four octal digits, "0664".
std::string permission_bits_text(mode_t mode) {
    std::string text(4, '0');
    // Fills the digits from right to left, three bits each. For st_mode 0100664 this gives 4, 6,
    // 6, then 0 from the setuid, setgid and sticky bits; the file-type bits above are never
    // reached.
    for (int i = 3; i >= 0; --i, mode >>= 3) text[static_cast<std::size_t>(i)] = static_cast<char>('0' + (mode & 7));
    return text;
}

}  // namespace

std::optional<std::string> why_file_is_untrusted(std::intptr_t native_handle) {
    struct stat st {};
    if (::fstat(static_cast<int>(native_handle), &st) != 0)
        return "its owner cannot be read: " + std::generic_category().message(errno);
    const uid_t self = ::geteuid();
    if (st.st_uid != self && st.st_uid != 0) {
        const std::string trusted =
            self == 0 ? "root, who runs this program," : account_text(self) + ", who runs this program, or of root";
        return "it belongs to " + account_text(st.st_uid) + ", and only the files of " + trusted + " are trusted";
    }
    if ((st.st_mode & S_IWOTH) != 0) return "anyone may change it (mode " + permission_bits_text(st.st_mode) + ")";
    if ((st.st_mode & S_IWGRP) != 0) return "its group may change it (mode " + permission_bits_text(st.st_mode) + ")";
    return std::nullopt;
}

}  // namespace platform::os

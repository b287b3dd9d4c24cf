#pragma once
// Reading the payload of a packed executable: checked whole before anything of it is used,
// then unpacked member by member with every name, kind and size checked again.
#include <filesystem>

#include "Core/FileTools/raw_file.hpp"
#include "Core/Pack/payload_footer.hpp"
#include "Core/errors.hpp"

namespace core::pack {

/// A packed executable whose payload cannot be trusted: the file is incomplete or was altered,
/// or its payload holds what no packer writes. A user error whose message names the file.
class DamagedPackageError : public core::UserError {
public:
    using core::UserError::UserError;
};

/// The checked payload of a packed executable, read through one open handle.
class PackedPayload {
public:
    /// Opens `file` and checks its footer (present, fitting the file's size) and the digest of
    /// the payload's bytes. Throws DamagedPackageError when a check fails,
    /// std::filesystem::filesystem_error when the file cannot be read, core::UserBreak on a
    /// user break.
    explicit PackedPayload(std::filesystem::path file);

    const PayloadFooter& footer() const { return footer_; }

    /// Unpacks the payload into `dest`, an existing directory that only this process writes
    /// into. Only plain relative member names pass (no root, drive, "..", "." or empty
    /// component, backslash, colon or control character), only regular files and directories
    /// (links and special files are refused, as are sparse members) and no member larger than
    /// the payload; each file is created exclusively (a name given twice is refused) with the
    /// member's permission bits (read-only without write bits) and modification time. The
    /// bytes read are digested again, so a file that changed since the check fails too.
    /// Throws DamagedPackageError, std::filesystem::filesystem_error or core::UserBreak; what
    /// was unpacked before the failure stays for the caller to remove.
    void unpack_into(const std::filesystem::path& dest);

private:
    std::filesystem::path path_;
    core::filetools::RawFile file_;
    PayloadFooter footer_;
};

}  // namespace core::pack

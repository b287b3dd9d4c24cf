/*
 * Reads a user's text file as UTF-8 text. The path is first checked to exist and to be a regular
 * file. RawFile then reads the bytes under a size cap and, on request, an owner check, and
 * decode_user_input_file_contents decodes them. Failures become UserErrors, some with a cause
 * beneath them.
 */
#include "Core/App/user_text_file.hpp"

#include <span>
#include <system_error>

#include <fmt/format.h>

#include "Core/App/user_text_decoding.hpp"
#include "Core/FileTools/raw_file.hpp"
#include "Core/errors.hpp"
#include "Platform/Os/file_type_text.hpp"

namespace core::app {

namespace {

namespace fs = std::filesystem;

// `outer` with a user error of `cause` beneath it.
[[noreturn]] void throw_caused(const std::string& outer, const std::string& cause) {
    try {
        // Throwing and catching the cause makes it the current exception, which throw_with_nested
        // then attaches beneath the outer error.
        throw UserError(cause);
    } catch (const UserError&) {
        std::throw_with_nested(UserError(outer));
    }
}

[[noreturn]] void throw_not_regular(fs::file_type type) {
    throw_caused("missing file", "not a regular file but " + platform::os::file_type_text(type));
}

[[noreturn]] void throw_too_large(std::uint64_t size, std::uint64_t max_size) {
    throw UserError(
        fmt::format("file too large: {} bytes, more than the {} bytes a text file may have", size, max_size));
}

// What the system said, without the path (the caller names the file).
[[noreturn]] void throw_read_error(const std::system_error& e) {
    throw_caused("error reading file", e.code().message());
}

std::string read_all(const fs::path& filename, std::uint64_t max_size, FileOwners owners) {
    filetools::RawFile file(filename, filetools::FinalLink::follow, filetools::OpenWait::never);
    if (owners == FileOwners::trusted) {
        if (const auto why = file.why_untrusted()) throw UserError("not trusted: " + *why);
    }
    const std::optional<std::uint64_t> size = file.regular_file_size();
    // Something else may have taken the file's place since it was looked at.
    if (!size) throw_not_regular(fs::status(filename).type());
    if (*size > max_size) throw_too_large(*size, max_size);
    // One byte beyond the reported size, so that a full buffer shows the file grew.
    std::string bytes(static_cast<std::size_t>(*size) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file grew while being read.
            if (bytes.size() > max_size) throw_too_large(bytes.size(), max_size);
            // Doubles the buffer, capped at one past max_size so that the next full buffer trips
            // the check above. Size 10 with a max of 15 gives a buffer of 11, then 16, then an
            // error.
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size() * 2ULL, max_size + 1)));
        }
        const auto got = file.readinto(std::as_writable_bytes(std::span(bytes).subspan(filled)));
        // Getting no result, or zero bytes, ends the read.
        if (!got || *got == 0) break;
        filled += *got;
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::string read_user_text_file(const fs::path& filename, const std::optional<std::string>& encoding,
                                std::uint64_t max_size, FileOwners owners) {
    std::error_code ec;
    const fs::file_status status = fs::status(filename, ec);
    // not_found is checked before the error code, because fs::status reports a missing file
    // through both.
    if (status.type() == fs::file_type::not_found) throw UserError("missing file");
    if (ec) throw_read_error(std::system_error(ec));
    if (status.type() != fs::file_type::regular) throw_not_regular(status.type());
    std::string bytes;
    try {
        bytes = read_all(filename, max_size, owners);
    } catch (const std::system_error& e) {
        // System errors from opening or reading become "error reading file", with the system's
        // message beneath.
        throw_read_error(e);
    }
    // No system encoding is passed, so guessing uses the platform's preferred one.
    return decode_user_input_file_contents(filename, bytes, encoding);
}

}  // namespace core::app

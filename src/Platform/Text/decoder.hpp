#pragma once
// Strict decoders from bytes in one of the registry's encodings into UTF-8 text.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Platform/Text/encoding.hpp"

namespace platform::text {

/// Bytes that are not valid in the encoding. The message names the encoding, the bytes, their
/// offset in the bytes given, the line and column (both from 1, counted in code points of the
/// text decoded before them) and the reason: "cannot decode byte 0xB3 at offset 5 (line 1,
/// column 6) as utf-8: invalid start byte".
class DecodeError : public std::runtime_error {
public:
    DecodeError(Encoding encoding, std::string bytes, std::size_t offset, std::size_t line, std::size_t column,
                std::string reason);

    Encoding encoding() const { return encoding_; }
    /// The offending bytes (at most four).
    const std::string& bytes() const { return bytes_; }
    std::size_t offset() const { return offset_; }
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }
    const std::string& reason() const { return reason_; }

private:
    Encoding encoding_;
    std::string bytes_;
    std::size_t offset_;
    std::size_t line_;
    std::size_t column_;
    std::string reason_;
};

/// Decodes `bytes` from offset `start` into UTF-8 text. The bytes before `start` (a byte order
/// mark already dealt with) only count for the offsets in errors. Throws DecodeError for the
/// first ill-formed sequence: a byte undefined in a code page or above 7F in ASCII; overlong
/// UTF-8, surrogates, values beyond U+10FFFF; unpaired UTF-16 surrogates; a length that is not a
/// whole number of code units. The encodings with a byte order mark ("utf-8-sig", "utf-16",
/// "utf-32") skip one at `start` and take the byte order from it.
std::string decode(Encoding encoding, std::string_view bytes, std::size_t start = 0);

/// The same, but every ill-formed sequence becomes U+FFFD and decoding goes on; never throws
/// DecodeError.
std::string decode_replacing(Encoding encoding, std::string_view bytes, std::size_t start = 0);

}  // namespace platform::text

#pragma once
// The text encodings this system decodes, their canonical names, and the registry that finds an
// encoding by any of its names.
#include <optional>
#include <span>
#include <string_view>

namespace platform::text {

enum class Encoding {
    Ascii,
    Utf8,
    /// UTF-8 whose byte order mark, when present, is skipped.
    Utf8Sig,
    /// UTF-16 whose byte order mark decides the byte order; little-endian without one.
    Utf16,
    Utf16Le,
    Utf16Be,
    /// UTF-32 whose byte order mark decides the byte order; little-endian without one.
    Utf32,
    Utf32Le,
    Utf32Be,
    Latin1,
    /// The Windows Central European code page; 81, 83, 88, 90 and 98 are undefined.
    Cp1250,
    /// The Windows Western European code page; 81, 8D, 8F, 90 and 9D are undefined.
    Cp1252,
};

/// The canonical name: "ascii", "utf-8", "utf-8-sig", "utf-16", "utf-16-le", "utf-16-be",
/// "utf-32", "utf-32-le", "utf-32-be", "latin-1", "cp1250", "cp1252".
std::string_view encoding_name(Encoding encoding);

/// Every encoding, in the order of the enumeration.
std::span<const Encoding> all_encodings();

/// The encoding that `name` stands for, or nothing. Letter case does not matter, and blanks,
/// hyphens and underscores are equivalent (runs of them count as one; at either end they are
/// ignored). Besides the canonical names the usual aliases are known: "utf8", "u8", "cp65001",
/// "utf-16le", "utf16be", "windows-1250", "1252", "latin1", "iso-8859-1", "us-ascii", ...
std::optional<Encoding> lookup_encoding(std::string_view name);

}  // namespace platform::text

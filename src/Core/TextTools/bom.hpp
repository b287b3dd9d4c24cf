#pragma once
// Recognising UTF-8, UTF-16 and UTF-32 text by its byte order mark or its pattern of zero bytes.
#include <optional>
#include <string_view>

namespace core::texttools {

/// An encoding found at the start of some bytes: its name ("utf-32-be", "utf-32-le",
/// "utf-16-be", "utf-16-le" or "utf-8") and the byte order mark matched, empty when the zero-byte
/// pattern matched instead.
struct EncodingAndBom {
    std::string_view encoding;
    std::string_view bom;
};

/// Tries, in this order, UTF-32-BE (mark 00 00 FE FF, else the pattern 00 00 x y), UTF-32-LE
/// (FF FE 00 00, else x y 00 00), UTF-16-BE (FE FF, else 00 x), UTF-16-LE (FF FE, else x 00)
/// and UTF-8 (EF BB BF only), where x and y are any bytes but a line feed (0A); the first match
/// wins. So FF FE 00 00 is a UTF-32-LE mark, and text that begins with a line feed matches no
/// pattern. Nothing when no row matches.
std::optional<EncodingAndBom> detect_encoding_and_bom(std::string_view bytes);

}  // namespace core::texttools

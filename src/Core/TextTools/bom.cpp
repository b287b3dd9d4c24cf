/*
 * Picks an encoding by walking ROWS in order, testing each row's byte order mark as a prefix and
 * then its zero-byte pattern, and returns the first hit. A row's pattern is tried before the next
 * row's mark, so the order of ROWS settles overlaps: FF FE 00 00 is taken as a UTF-32-LE mark
 * before the UTF-16-LE row is reached.
 */
#include "Core/TextTools/bom.hpp"

#include <array>

namespace core::texttools {

namespace {

using namespace std::string_view_literals;

// A pattern byte: 'z' a zero byte, 'x' any byte but a line feed.
struct Row {
    std::string_view encoding;
    std::string_view bom;
    std::string_view pattern;  // empty: the encoding has none
};

constexpr std::array<Row, 5> ROWS = {{
    {"utf-32-be", "\x00\x00\xFE\xFF"sv, "zzxx"},
    {"utf-32-le", "\xFF\xFE\x00\x00"sv, "xxzz"},
    {"utf-16-be", "\xFE\xFF"sv, "zx"},
    {"utf-16-le", "\xFF\xFE"sv, "xz"},
    {"utf-8", "\xEF\xBB\xBF"sv, ""},
}};

// Only the first pattern.size() bytes are compared, and an empty pattern never matches, so UTF-8
// is found only by its mark.
bool matches(std::string_view bytes, std::string_view pattern) {
    if (pattern.empty() || bytes.size() < pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool ok = pattern[i] == 'z' ? bytes[i] == '\0' : bytes[i] != '\n';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::optional<EncodingAndBom> detect_encoding_and_bom(std::string_view bytes) {
    for (const Row& row : ROWS) {
        if (bytes.starts_with(row.bom)) return EncodingAndBom{row.encoding, row.bom};
        if (matches(bytes, row.pattern)) return EncodingAndBom{row.encoding, {}};
    }
    return std::nullopt;
}

}  // namespace core::texttools

/*
 * Turns bytes in one of the registry's encodings into UTF-8. run clamps the start, strips the byte
 * order mark the encoding calls for, and hands the bytes to one decoder per encoding family. Each
 * decoder appends to the Sink's output and reports every ill-formed sequence through Sink::bad.
 * Only the Sink knows whether decoding is strict: strict mode throws a DecodeError carrying the
 * offset and the line and column reached so far, and replacing mode writes U+FFFD while the
 * decoder steps past the bad bytes. decode and decode_replacing differ only in that flag.
 */
#include "Platform/Text/decoder.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include <fmt/format.h>

#include "Platform/Text/code_pages.hpp"
#include "Platform/Text/utf8.hpp"

namespace platform::text {

namespace {

std::string describe_bytes(std::string_view bytes) {
    // The noun agrees with the count, and each byte follows as two upper-case hex digits after
    // "0x".
    std::string out = bytes.size() == 1 ? "byte" : "bytes";
    for (const char b : bytes) out += fmt::format(" 0x{:02X}", static_cast<unsigned char>(b));
    return out;
}

// Line and column (from 1) just after the decoded text `out`. CR LF, a lone CR and a lone LF each
// end a line, as they do for the YAML reader: files are decoded before their line ends are made
// line feeds.
std::pair<std::size_t, std::size_t> end_position(std::string_view out) {
    // Example: for out "a\r\nbc", the CR LF counts once, so line becomes 2 and line_start becomes
    // 3, and the column is 1 + 2 code points = 3.
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Stepping onto the LF makes CR LF a single line end rather than two.
        if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') ++i;
        if (out[i] == '\r' || out[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return {line, 1 + count_code_points(out.substr(line_start))};
}

// Receives each ill-formed sequence: either throws (strict) or writes U+FFFD (replacing).
class Sink {
public:
    Sink(Encoding encoding, std::string_view bytes, bool strict)
        : encoding_(encoding), bytes_(bytes), strict_(strict) {}

    std::string& out() { return out_; }

    void bad(std::size_t offset, std::size_t length, std::string_view reason) {
        if (strict_) {
            // The position is computed from the text decoded so far, so it points just before the
            // bad bytes.
            const auto [line, column] = end_position(out_);
            // At most four bytes are kept for the message. offset indexes the whole byte string,
            // including any bytes before start.
            const std::size_t shown = std::min<std::size_t>(length, 4);
            throw DecodeError(encoding_, std::string(bytes_.substr(offset, shown)), offset, line, column,
                              std::string(reason));
        }
        // One U+FFFD is written per report, however many bytes the caller's length covers.
        append_utf8(out_, REPLACEMENT_CHARACTER);
    }

private:
    Encoding encoding_;
    std::string_view bytes_;
    bool strict_;
    std::string out_;
};

void decode_ascii(Sink& sink, std::string_view bytes, std::size_t start) {
    // One output byte per remaining input byte is the least the output can need, so the reserve
    // avoids the early regrowths.
    sink.out().reserve(bytes.size() - start);
    for (std::size_t i = start; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            sink.out() += static_cast<char>(b);
        } else {
            sink.bad(i, 1, "byte outside the ASCII range (00-7F)");
        }
    }
}

void decode_code_page(Sink& sink, std::string_view bytes, std::size_t start, const CodePage& table) {
    sink.out().reserve(bytes.size() - start);
    for (std::size_t i = start; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            sink.out() += static_cast<char>(b);
            continue;
        }
        // The table holds only the upper half, so byte 0xA0 reads entry 0x20.
        const char16_t code_point = table[b - 0x80];
        if (code_point == UNDEFINED) {
            sink.bad(i, 1, "byte undefined in this code page");
        } else {
            append_utf8(sink.out(), code_point);
        }
    }
}

void decode_latin1(Sink& sink, std::string_view bytes, std::size_t start) {
    sink.out().reserve(bytes.size() - start);
    // Every byte is its own code point in Latin-1, so this decoder never reports a bad sequence.
    for (std::size_t i = start; i < bytes.size(); ++i) append_utf8(sink.out(), static_cast<unsigned char>(bytes[i]));
}

void decode_utf8(Sink& sink, std::string_view bytes, std::size_t start) {
    sink.out().reserve(bytes.size() - start);
    std::size_t i = start;
    while (i < bytes.size()) {
        // Runs of well-formed text are copied whole.
        const std::size_t good = valid_utf8_prefix(bytes.substr(i));
        sink.out().append(bytes.substr(i, good));
        i += good;
        // The break keeps next_utf8_step from being called on empty text once everything has been
        // copied.
        if (i == bytes.size()) break;
        const Utf8Step step = next_utf8_step(bytes.substr(i));
        sink.bad(i, step.length, utf8_problem_text(step.problem));
        i += step.length;
    }
}

enum class ByteOrder { Little, Big };

// The value is assembled most significant byte first: Big reads the bytes in order, and Little
// reads them from the last one back. For example, little-endian "\x41\x00" gives 0x0041. The
// caller must make sure width bytes exist from offset.
std::uint32_t read_unit(std::string_view bytes, std::size_t offset, std::size_t width, ByteOrder order) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < width; ++k) {
        const std::size_t index = order == ByteOrder::Big ? k : width - 1 - k;
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + index]);
    }
    return value;
}

void decode_utf16(Sink& sink, std::string_view bytes, std::size_t start, ByteOrder order) {
    sink.out().reserve(bytes.size() - start);
    std::size_t i = start;
    while (i < bytes.size()) {
        // A single trailing byte is reported with its real length, and decoding stops because
        // nothing can follow it.
        if (bytes.size() - i < 2) {
            sink.bad(i, bytes.size() - i, "unexpected end of data (half a code unit)");
            break;
        }
        const std::uint32_t unit = read_unit(bytes, i, 2, order);
        // Anything outside D800-DFFF is a complete code point by itself.
        if (unit < 0xD800 || unit > 0xDFFF) {
            append_utf8(sink.out(), unit);
            i += 2;
        } else if (unit >= 0xDC00) {
            sink.bad(i, 2, "low surrogate without a high surrogate before it");
            i += 2;
        } else if (bytes.size() - i < 4) {
            sink.bad(i, bytes.size() - i, "unexpected end of data (high surrogate at the end)");
            break;
        } else {
            const std::uint32_t next = read_unit(bytes, i + 2, 2, order);
            // An unpaired high surrogate consumes only its own two bytes, so the next unit is
            // decoded on the following turn.
            if (next < 0xDC00 || next > 0xDFFF) {
                sink.bad(i, 2, "high surrogate without a low surrogate after it");
                i += 2;
            } else {
                // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                append_utf8(sink.out(), 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                i += 4;
            }
        }
    }
}

void decode_utf32(Sink& sink, std::string_view bytes, std::size_t start, ByteOrder order) {
    sink.out().reserve(bytes.size() - start);
    std::size_t i = start;
    while (i < bytes.size()) {
        // Fewer than four bytes at the end are reported as one sequence, and decoding stops.
        if (bytes.size() - i < 4) {
            sink.bad(i, bytes.size() - i, "unexpected end of data (incomplete code unit)");
            break;
        }
        const std::uint32_t unit = read_unit(bytes, i, 4, order);
        if (unit > 0x10FFFF) {
            sink.bad(i, 4, "code point beyond U+10FFFF");
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            sink.bad(i, 4, "surrogate code point");
        } else {
            append_utf8(sink.out(), unit);
        }
        // Each unit is four bytes whether it was good or bad, so the step never varies.
        i += 4;
    }
}

bool starts_with_at(std::string_view bytes, std::size_t start, std::string_view prefix) {
    // Clamping start makes a start past the end compare against empty text instead of throwing
    // std::out_of_range.
    return bytes.substr(std::min(start, bytes.size())).starts_with(prefix);
}

using namespace std::string_view_literals;
// The sv literals keep the embedded zero bytes of the UTF-32 marks, which a plain character
// pointer would cut short.
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF"sv;
constexpr std::string_view UTF16_LE_BOM = "\xFF\xFE"sv;
constexpr std::string_view UTF16_BE_BOM = "\xFE\xFF"sv;
constexpr std::string_view UTF32_LE_BOM = "\xFF\xFE\x00\x00"sv;
constexpr std::string_view UTF32_BE_BOM = "\x00\x00\xFE\xFF"sv;

std::string run(Encoding encoding, std::string_view bytes, std::size_t start, bool strict) {
    // Once clamped, a start past the end decodes to empty text.
    start = std::min(start, bytes.size());
    Sink sink(encoding, bytes, strict);
    switch (encoding) {
        case Encoding::Ascii: decode_ascii(sink, bytes, start); break;
        case Encoding::Utf8: decode_utf8(sink, bytes, start); break;
        case Encoding::Utf8Sig:
            if (starts_with_at(bytes, start, UTF8_BOM)) start += UTF8_BOM.size();
            decode_utf8(sink, bytes, start);
            break;
        case Encoding::Utf16:
            // "utf-16" reads big-endian only after a big-endian mark. Otherwise it reads
            // little-endian and skips a little-endian mark if one is present; "utf-32" does the
            // same below.
            if (starts_with_at(bytes, start, UTF16_BE_BOM)) {
                decode_utf16(sink, bytes, start + 2, ByteOrder::Big);
            } else {
                if (starts_with_at(bytes, start, UTF16_LE_BOM)) start += 2;
                decode_utf16(sink, bytes, start, ByteOrder::Little);
            }
            break;
        case Encoding::Utf16Le: decode_utf16(sink, bytes, start, ByteOrder::Little); break;
        case Encoding::Utf16Be: decode_utf16(sink, bytes, start, ByteOrder::Big); break;
        case Encoding::Utf32:
            if (starts_with_at(bytes, start, UTF32_BE_BOM)) {
                decode_utf32(sink, bytes, start + 4, ByteOrder::Big);
            } else {
                if (starts_with_at(bytes, start, UTF32_LE_BOM)) start += 4;
                decode_utf32(sink, bytes, start, ByteOrder::Little);
            }
            break;
        case Encoding::Utf32Le: decode_utf32(sink, bytes, start, ByteOrder::Little); break;
        case Encoding::Utf32Be: decode_utf32(sink, bytes, start, ByteOrder::Big); break;
        case Encoding::Latin1: decode_latin1(sink, bytes, start); break;
        case Encoding::Cp1250: decode_code_page(sink, bytes, start, CP1250); break;
        case Encoding::Cp1252: decode_code_page(sink, bytes, start, CP1252); break;
    }
    // The Sink is about to be destroyed, so its output is moved out rather than copied.
    return std::move(sink.out());
}

}  // namespace

// The whole message is formatted once in the constructor, so what() carries the encoding, bytes,
// offset, position and reason.
DecodeError::DecodeError(Encoding encoding, std::string bytes, std::size_t offset, std::size_t line, std::size_t column,
                         std::string reason)
    : std::runtime_error(fmt::format("cannot decode {} at offset {} (line {}, column {}) as {}: {}",
                                     describe_bytes(bytes), offset, line, column, encoding_name(encoding), reason)),
      encoding_(encoding),
      bytes_(std::move(bytes)),
      offset_(offset),
      line_(line),
      column_(column),
      reason_(std::move(reason)) {}

std::string decode(Encoding encoding, std::string_view bytes, std::size_t start) {
    return run(encoding, bytes, start, true);
}

std::string decode_replacing(Encoding encoding, std::string_view bytes, std::size_t start) {
    return run(encoding, bytes, start, false);
}

}  // namespace platform::text

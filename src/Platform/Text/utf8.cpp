/*
 * Decodes UTF-8 one sequence at a time in next_utf8_step. It returns the code point, the byte
 * length and any problem. An ill-formed sequence yields U+FFFD with the length of its longest bad
 * prefix, so a caller that advances by that length resumes at the first byte that might start a
 * new sequence. Validation, counting and the byte-boundary helpers all build on this stepping,
 * directly or through for_each_utf8_step.
 */
#include "Platform/Text/utf8.hpp"

#include <cassert>

namespace platform::text {

namespace {

constexpr bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// `length` is how many bytes are consumed as one bad sequence.
Utf8Step ill_formed(std::size_t length, Utf8Problem problem) { return {REPLACEMENT_CHARACTER, length, problem}; }

}  // namespace

std::string_view utf8_problem_text(Utf8Problem problem) {
    switch (problem) {
        case Utf8Problem::None: return "no problem";
        case Utf8Problem::InvalidStartByte: return "invalid start byte";
        case Utf8Problem::InvalidContinuationByte: return "invalid continuation byte";
        case Utf8Problem::UnexpectedEnd: return "unexpected end of data";
    }
    return "unknown problem";
}

// The caller must pass non-empty text; this is only asserted.
Utf8Step next_utf8_step(std::string_view text) {
    assert(!text.empty());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1, Utf8Problem::None};

    std::size_t length = 0;
    char32_t code_point = 0;
    // The range of the second byte excludes overlong forms, surrogates and values beyond U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return ill_formed(1, Utf8Problem::InvalidStartByte);
    }

    for (std::size_t i = 1; i < length; ++i) {
        // A truncated sequence keeps every byte present, so "\xE2\x82" at the end is one bad
        // sequence of length 2.
        if (i >= text.size()) return ill_formed(i, Utf8Problem::UnexpectedEnd);
        const unsigned char b = byte(i);
        // Only the second byte has a narrowed range; the third and fourth bytes need only the form
        // 10xxxxxx.
        const bool fits = i == 1 ? (b >= low && b <= high) : is_continuation(b);
        if (!fits) return ill_formed(i, Utf8Problem::InvalidContinuationByte);
        // Example for é, C3 A9: C3 & 1F is 3, shifted left by 6 gives C0, and OR-ing in A9 & 3F
        // (29) gives E9.
        code_point = (code_point << 6) | (b & 0x3F);
    }
    return {code_point, length, Utf8Problem::None};
}

// Returns the offset of the first ill-formed sequence, or the size of the text if there is none.
// ASCII bytes are passed over without a call to next_utf8_step.
std::size_t valid_utf8_prefix(std::string_view text) {
    std::size_t offset = 0;
    while (offset < text.size()) {
        if (static_cast<unsigned char>(text[offset]) < 0x80) {
            ++offset;
            continue;
        }
        const Utf8Step step = next_utf8_step(text.substr(offset));
        if (!step.valid()) break;
        offset += step.length;
    }
    return offset;
}

bool is_valid_utf8(std::string_view text) { return valid_utf8_prefix(text) == text.size(); }

// The value must be a Unicode scalar value; this is only asserted. Example: E9 gives C3 A9.
void append_utf8(std::string& out, char32_t code_point) {
    assert(is_scalar_value(code_point));
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// Each ill-formed sequence counts as one code point, just as it would show as one U+FFFD.
std::size_t count_code_points(std::string_view text) {
    std::size_t count = 0;
    for_each_utf8_step(text, [&](const Utf8Step&, std::size_t) { ++count; });
    return count;
}

// Gives the byte length of the first `count` code points, or the whole text if it has fewer. The
// callback returns false once `count` steps are seen, so `end` stays after the last of them; a
// count of 0 gives 0.
std::size_t code_points_prefix(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    std::size_t seen = 0;
    for_each_utf8_step(text, [&](const Utf8Step& step, std::size_t offset) {
        if (seen++ == count) return false;
        end = offset + step.length;
        return true;
    });
    return end;
}

// Gives the longest prefix of at most `max_bytes` that splits no sequence. For example, "aé" is 3
// bytes, and with a limit of 2 the result is 1, because é would end at byte 3.
std::size_t whole_code_points_within(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text.size();
    std::size_t end = 0;
    for_each_utf8_step(text, [&](const Utf8Step& step, std::size_t offset) {
        if (offset + step.length > max_bytes) return false;
        end = offset + step.length;
        return true;
    });
    return end;
}

}  // namespace platform::text

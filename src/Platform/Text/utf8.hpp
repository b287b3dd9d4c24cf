#pragma once
// Walking UTF-8 text code point by code point, strictly: overlong forms, surrogates and values
// beyond U+10FFFF are ill-formed, and each ill-formed sequence is the longest prefix of a
// well-formed one (so a decoder that replaces it resumes where every conforming decoder does).
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform::text {

/// U+FFFD, which stands for an ill-formed sequence.
inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

/// Why a sequence is ill-formed.
enum class Utf8Problem {
    None,
    /// A byte that cannot start a sequence (80-BF, C0, C1, F5-FF).
    InvalidStartByte,
    /// A byte that cannot continue the sequence begun before it.
    InvalidContinuationByte,
    /// The text ends inside a sequence.
    UnexpectedEnd,
};

/// The text of a problem: "invalid start byte", "invalid continuation byte", "unexpected end of data".
std::string_view utf8_problem_text(Utf8Problem problem);

/// One step of the walk: a code point and its length in bytes, or a problem, U+FFFD and the
/// length of the ill-formed sequence (at least 1).
struct Utf8Step {
    char32_t code_point;
    std::size_t length;
    Utf8Problem problem;
    bool valid() const { return problem == Utf8Problem::None; }
};

/// Decodes the sequence at the start of `text`, which must not be empty.
Utf8Step next_utf8_step(std::string_view text);

/// Calls `visit(step, offset)` for every code point and every ill-formed sequence of `text`, in
/// order; `offset` is the step's first byte. A visitor that returns bool stops the walk by
/// returning false.
template <class Visit>
void for_each_utf8_step(std::string_view text, Visit&& visit) {
    std::size_t offset = 0;
    while (offset < text.size()) {
        const Utf8Step step = next_utf8_step(text.substr(offset));
        if constexpr (std::is_same_v<decltype(visit(step, offset)), bool>) {
            if (!visit(step, offset)) return;
        } else {
            visit(step, offset);
        }
        offset += step.length;
    }
}

/// Whether `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

/// The length in bytes of the longest well-formed UTF-8 prefix of `text`.
std::size_t valid_utf8_prefix(std::string_view text);

/// Whether `code_point` is a Unicode scalar value: at most U+10FFFF and not a surrogate.
constexpr bool is_scalar_value(char32_t code_point) {
    return code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF);
}

/// Appends the UTF-8 form of `code_point`, which must be a scalar value.
void append_utf8(std::string& out, char32_t code_point);

/// The number of code points of `text`, each ill-formed sequence counting as one (it shows as one
/// U+FFFD).
std::size_t count_code_points(std::string_view text);

/// The length in bytes of the first `count` code points of `text` (all of it when it has fewer),
/// each ill-formed sequence counting as one: where to cut text without splitting a character.
std::size_t code_points_prefix(std::string_view text, std::size_t count);

/// The length in bytes of the longest prefix of `text` that is at most `max_bytes` long and ends
/// between two code points (or ill-formed sequences).
std::size_t whole_code_points_within(std::string_view text, std::size_t max_bytes);

}  // namespace platform::text

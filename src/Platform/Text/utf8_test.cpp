/*
 * Checks the UTF-8 decoder against known first steps and round-trips every scalar value through
 * append_utf8 and next_utf8_step. It then pins down how the walk, counting and cutting helpers
 * treat one mixed text: ASCII, a two-byte letter, a cut three-byte sequence and a four-byte form.
 */
#include "Platform/Text/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::text {
namespace {

// One expected first step: the code point, length and problem next_utf8_step must give, with the
// reason printed on each failure.
struct StepCase {
    std::string bytes;
    char32_t code_point;
    std::size_t length;
    Utf8Problem problem;
    const char* why;
};

TEST(Utf8, FirstStepOfEachKindOfSequence) {
    using P = Utf8Problem;
    // An ill-formed case expects the length of its longest well-formed prefix. E2 82 41 is two
    // bytes because E2 82 can begin a sequence, while E0 80 is one because E0 only takes A0-BF
    // next.
    const std::vector<StepCase> cases = {
        {"A", 'A', 1, P::None, "ASCII"},
        {"\xC2\x80", 0x80, 2, P::None, "smallest two-byte"},
        {"\xDF\xBF", 0x7FF, 2, P::None, "largest two-byte"},
        {"\xE0\xA0\x80", 0x800, 3, P::None, "smallest three-byte"},
        {"\xED\x9F\xBF", 0xD7FF, 3, P::None, "just below the surrogates"},
        {"\xEE\x80\x80", 0xE000, 3, P::None, "just above the surrogates"},
        {"\xF0\x90\x80\x80", 0x10000, 4, P::None, "smallest four-byte"},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, P::None, "largest code point"},
        {"\x80", 0xFFFD, 1, P::InvalidStartByte, "lone continuation byte"},
        {"\xC0\xAF", 0xFFFD, 1, P::InvalidStartByte, "C0 only starts overlong forms"},
        {"\xC1\xBF", 0xFFFD, 1, P::InvalidStartByte, "C1 only starts overlong forms"},
        {"\xF5\x80\x80\x80", 0xFFFD, 1, P::InvalidStartByte, "F5 would be beyond U+10FFFF"},
        {"\xFF", 0xFFFD, 1, P::InvalidStartByte, "FF is never UTF-8"},
        {"\xE0\x80\xAF", 0xFFFD, 1, P::InvalidContinuationByte, "overlong three-byte form"},
        {"\xED\xA0\x80", 0xFFFD, 1, P::InvalidContinuationByte, "encoded surrogate"},
        {"\xF0\x80\x80\xAF", 0xFFFD, 1, P::InvalidContinuationByte, "overlong four-byte form"},
        {"\xF4\x90\x80\x80", 0xFFFD, 1, P::InvalidContinuationByte, "U+110000"},
        {"\xC2\x41", 0xFFFD, 1, P::InvalidContinuationByte, "ASCII where a continuation belongs"},
        {"\xE2\x82\x41", 0xFFFD, 2, P::InvalidContinuationByte, "the valid prefix is one ill-formed sequence"},
        {"\xF0\x9F\x98\x41", 0xFFFD, 3, P::InvalidContinuationByte, "three bytes of a four-byte form"},
        {"\xC2", 0xFFFD, 1, P::UnexpectedEnd, "text ends after the lead byte"},
        {"\xE2\x82", 0xFFFD, 2, P::UnexpectedEnd, "text ends inside a three-byte form"},
        {"\xF0\x9F\x98", 0xFFFD, 3, P::UnexpectedEnd, "text ends inside a four-byte form"},
    };
    for (const StepCase& c : cases) {
        const Utf8Step step = next_utf8_step(c.bytes);
        EXPECT_EQ(step.code_point, c.code_point) << c.why;
        EXPECT_EQ(step.length, c.length) << c.why;
        EXPECT_EQ(step.problem, c.problem) << c.why;
        // Text is valid only when its first step succeeds and spans every byte, so each valid case
        // here must be exactly one sequence long.
        EXPECT_EQ(is_valid_utf8(c.bytes), c.problem == P::None && c.length == c.bytes.size()) << c.why;
    }
}

TEST(Utf8, EveryScalarValueRoundTrips) {
    std::string text;
    // This covers 1,112,064 scalar values, so ASSERT stops at the first mismatch instead of
    // reporting each one.
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (!is_scalar_value(cp)) continue;
        text.clear();
        append_utf8(text, cp);
        const Utf8Step step = next_utf8_step(text);
        // The cast prints the failing value as a hex number.
        ASSERT_TRUE(step.valid()) << std::hex << static_cast<std::uint32_t>(cp);
        ASSERT_EQ(step.code_point, cp);
        ASSERT_EQ(step.length, text.size());
    }
}

TEST(Utf8, WalkVisitsCodePointsAndIllFormedSequencesInOrder) {
    // E2 82 at bytes 3-4 stop at 'b', so they form one ill-formed step of length 2 that shows as
    // U+FFFD.
    const std::string text = "a\xC3\xA9\xE2\x82\x62\xF0\x9F\x98\x80";
    std::vector<std::pair<char32_t, std::size_t>> seen;
    for_each_utf8_step(text,
                       [&](const Utf8Step& step, std::size_t offset) { seen.emplace_back(step.code_point, offset); });
    const std::vector<std::pair<char32_t, std::size_t>> expected = {
        {'a', 0}, {0xE9, 1}, {0xFFFD, 3}, {'b', 5}, {0x1F600, 6}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(count_code_points(text), 5u);
    // The prefix ends before E2 at byte 3, even though the text is well-formed again after it.
    EXPECT_EQ(valid_utf8_prefix(text), 3u);

    std::size_t visited = 0;
    // The visitor returns true on its first call and false on its second, so the walk stops after
    // two steps.
    for_each_utf8_step(text, [&](const Utf8Step&, std::size_t) { return ++visited < 2; });
    EXPECT_EQ(visited, 2u) << "a visitor returning false stops the walk";
}

TEST(Utf8, PrefixOfCodePointsNeverSplitsASequence) {
    const std::string text = "a\xC3\xA9\xE2\x82\x62\xF0\x9F\x98\x80";
    // Indexed by count; six code points exceed the five present, so the whole 10 bytes come back.
    const std::size_t expected[] = {0, 1, 3, 5, 6, 10, 10};
    for (std::size_t count = 0; count < std::size(expected); ++count)
        EXPECT_EQ(code_points_prefix(text, count), expected[count]) << count << " code points";
    // Indexed by max_bytes 0 to 11. At 2 bytes the cut falls before the split two-byte letter, at
    // 1. At 4 bytes it falls before the ill-formed step that ends at 5. From 7 to 9 bytes it falls
    // before the four-byte form, at 6.
    const std::size_t within[] = {0, 1, 1, 3, 3, 5, 6, 6, 6, 6, 10, 10};
    for (std::size_t bytes = 0; bytes < std::size(within); ++bytes)
        EXPECT_EQ(whole_code_points_within(text, bytes), within[bytes]) << bytes << " bytes";
}

}  // namespace
}  // namespace platform::text

/*
 * Checks the pull reader against the full reader. Each text in TAKEN must give, through the
 * reader's events, the value that json::parse gives. Each text in LEFT must make the reader give
 * up. Input fed through a read callback in small pieces must give the same results as a whole
 * string view. read_all builds a value from the events with value_from_events and then requires
 * End, so content after a complete value counts as a failure.
 */
#include "Platform/Json/pull_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Json/json_reader.hpp"
#include "Platform/Json/pull_test_support.hpp"

using namespace platform;
using platform::json::PullReader;
using Event = PullReader::Event;

namespace {

// The texts the pull reader takes: each must give the same value as the full reader.
const char* const TAKEN[] = {
    "{}",
    "[]",
    " \t\r\n{ \"a\" : [ 1 , -2 , 0 , -0 , true , false , null ] } \n",
    "\xEF\xBB\xBF[\"bom\"]",
    "9223372036854775807",
    "-9223372036854775808",
    R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20AC", "\ud83d\ude00", "\u0000", "a\u007fb"])",
    "[\"\xC2\x80\xDF\xBF\", \"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\", \"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\", \"\x7F\"]",
    R"({"z": 1, "a": {"y": [[], {}]}, "m": "x", "a": 4})",
    "\"top\"",
};

// Texts it leaves to the full reader: valid ones of forms it does not take, and invalid ones.
const char* const LEFT[] = {
    "1.5",
    "[1e3]",
    "[1E3]",
    "9223372036854775808",
    "-9223372036854775809",
    "18446744073709551616",
    "",
    "   ",
    "\xEF\xBB",
    " \xEF\xBB\xBF{}",
    "{} {}",
    "{\"a\" 1}",
    "{\"a\": 1,}",
    "[1,]",
    "[01]",
    "[-]",
    "[-a]",
    "[1-2]",
    "[nul]",
    "[tru]",
    "[truex]",
    "{1: 2}",
    "[\"\x01\"]",
    "[\"a]",
    "[\"\\x\"]",
    "[\"\\u12g4\"]",
    "[\"\\ud800\"]",
    "[\"\\ud800\\u0041\"]",
    "[\"\\udc00\"]",
    "[\"\xC0\x80\"]",
    "[\"\xC1\xBF\"]",
    "[\"\xE0\x9F\xBF\"]",
    "[\"\xED\xA0\x80\"]",
    "[\"\xF0\x8F\xBF\xBF\"]",
    "[\"\xF4\x90\x80\x80\"]",
    "[\"\xF5\x80\x80\x80\"]",
    "[\"\x80\"]",
    "[\"\xC3\"]",
    "[}",
    "{]",
    "]",
};

// Events of `reader` as a value; nothing when the reader gives up.
std::optional<Value> read_all(PullReader& reader) {
    // value_from_events stops as soon as the top-level value is complete, and gives nothing when
    // End or Unsupported comes first.
    auto value = json::testing::value_from_events(reader);
    // For "{} {}" the first object is built, but the next event is not End, so the text counts as
    // left to the full reader.
    if (value && reader.next() != Event::End) return std::nullopt;
    return value;
}

}  // namespace

TEST(PullReader, TakesTheCommonFormsWithTheFullReadersValues) {
    for (const char* text : TAKEN) {
        PullReader reader{std::string_view(text)};
        const auto value = read_all(reader);
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(*value, json::parse(text)) << text;
        EXPECT_EQ(reader.next(), Event::End) << "the end stays the end";
    }
}

TEST(PullReader, LeavesOtherFormsAndEveryErrorToTheFullReader) {
    for (const char* text : LEFT) {
        PullReader reader{std::string_view(text)};
        EXPECT_FALSE(read_all(reader)) << text;
        EXPECT_EQ(reader.next(), Event::Unsupported) << text << ": it stays there";
    }
    // Nesting beyond the limit.
    const std::string deep = std::string(5, '[') + std::string(5, ']');
    // "[[[[[]]]]]" opens five arrays: a limit of 4 must refuse it and a limit of 5 must take it,
    // so the limit counts open containers inclusively.
    PullReader shallow(deep, 4);
    EXPECT_FALSE(read_all(shallow));
    PullReader enough(deep, 5);
    EXPECT_TRUE(read_all(enough));
}

TEST(PullReader, InputReadInPiecesGivesTheSameEvents) {
    std::string big = "[";
    for (int i = 0; i < 40000; ++i)
        big += "\"entry \\u00e9 \xF0\x9F\x98\x80 " + std::to_string(i) + "\", " + std::to_string(i) + ",";
    big += "null]";
    std::vector<std::string> texts(std::begin(TAKEN), std::end(TAKEN));
    texts.push_back(big);  // several times the reader's own read size
    for (const std::string& text : texts) {
        // Pieces of 1 and 3 bytes split every escape, number and character at varying offsets;
        // 4096 gives the reader large windows.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
            std::size_t offset = 0;
            PullReader reader([&](char* buffer, std::size_t size) {
                // The callback gives no more than the reader's buffer, the piece size or what
                // remains, so it returns 0 once offset reaches the end of the text.
                const std::size_t n = std::min({size, piece, text.size() - offset});
                std::copy_n(text.data() + offset, n, buffer);
                offset += n;
                return n;
            });
            const auto value = read_all(reader);
            ASSERT_TRUE(value) << text.substr(0, 40) << " in pieces of " << piece;
            EXPECT_EQ(*value, json::parse(text));
        }
    }
    // The texts left to the full reader must fail the same way when fed one byte at a time,
    // including truncated ones such as "\xEF\xBB".
    for (const char* text : LEFT) {
        const std::string_view view(text);
        std::size_t offset = 0;
        PullReader reader([&](char* buffer, std::size_t size) {
            // The explicit template argument is needed because the literal 1 is an int, while a
            // single std::min over an initializer list needs one type.
            const std::size_t n = std::min<std::size_t>({size, 1, view.size() - offset});
            std::copy_n(view.data() + offset, n, buffer);
            offset += n;
            return n;
        });
        EXPECT_FALSE(read_all(reader)) << text;
    }
}

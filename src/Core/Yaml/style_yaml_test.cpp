/*
 * Tests for style_yaml. Expected coloured texts are built from the same YamlColors sequences
 * through two helpers. A round-trip check strips every escape sequence and compares what is left
 * with the input minus its trailing blanks and line breaks. Quoting cases check that indicators
 * inside quotes stay part of the quoted piece.
 */
#include "Core/Yaml/style_yaml.hpp"

#include <gtest/gtest.h>

using core::yaml::style_yaml;
using C = core::yaml::YamlColors;

namespace {

// Each coloured piece is its colour, the text, then RESET, so expected strings match the
// highlighter's output piece by piece.
std::string paint(std::string_view color, std::string_view text) {
    return std::string(color) + std::string(text) + std::string(C::RESET);
}
// A key and its colon are two separately coloured pieces, both in block lines and inside flow
// mappings.
std::string key(std::string_view k) { return paint(C::KEY, k) + paint(C::PUNCTUATION, ":"); }

}  // namespace

TEST(StyleYaml, ColoursTheWritersOutput) {
    const std::string text =
        "root:\n"
        "    level: 'INFO'  # by default\n"
        "    handlers:\n"
        "        - console\n"
        "    n: 3\n"
        "    url: http://x\n"
        "flow: {a: 1, 'b': [x, \"y\"]}   \n\n";
    const std::string expected = key("root") + "\n" + "    " + key("level") + " " + paint(C::STRING, "'INFO'") + "  " +
                                 paint(C::COMMENT, "# by default") + "\n" + "    " + key("handlers") + "\n" +
                                 "        " + paint(C::PUNCTUATION, "-") + " console\n" + "    " + key("n") + " " +
                                 paint(C::NUMBER, "3") + "\n" + "    " + key("url") + " http://x\n" + key("flow") +
                                 " " + paint(C::PUNCTUATION, "{") + key("a") + " " + paint(C::NUMBER, "1") +
                                 paint(C::PUNCTUATION, ",") + " " + key("'b'") + " " + paint(C::PUNCTUATION, "[") +
                                 "x" + paint(C::PUNCTUATION, ",") + " " + paint(C::STRING, "\"y\"") +
                                 paint(C::PUNCTUATION, "]") + paint(C::PUNCTUATION, "}");
    EXPECT_EQ(style_yaml(text), expected);
}

TEST(StyleYaml, QuotedTextsHideIndicators) {
    EXPECT_EQ(style_yaml("k: 'a: b # c'"), key("k") + " " + paint(C::STRING, "'a: b # c'"));
    // The doubled quote stays inside one STRING piece, and the comment after it is still found.
    EXPECT_EQ(style_yaml("k: 'it''s'  # n"),
              key("k") + " " + paint(C::STRING, "'it''s'") + "  " + paint(C::COMMENT, "# n"));
    EXPECT_EQ(style_yaml("- \"a\\\"b\": true"),
              paint(C::PUNCTUATION, "-") + " " + key("\"a\\\"b\"") + " " + paint(C::NUMBER, "true"));
    EXPECT_EQ(style_yaml(""), "");
}

TEST(StyleYaml, OnlyAddsColourSequences) {
    const char* texts[] = {
        ("{version: 1, root: {level: 'INFO', handlers: ['console']}, handlers: {console: {class: "
         "'logging.StreamHandler',\n      stream: 'ext://sys.stdout'}}}"),
        "items:\n    -\n      a: 1\n      b: 'x:y'\n    - \"q\\\"#\"  # note\n    - []\n",
        "--- \n'unterminated: x\n? odd\n: value\n-\n",
    };
    for (const std::string text : texts) {
        std::string plain = style_yaml(text);
        // Erases each sequence from ESC through the next 'm', the last character of every SGR
        // sequence in YamlColors.
        for (auto pos = plain.find('\x1b'); pos != std::string::npos; pos = plain.find('\x1b', pos))
            plain.erase(pos, plain.find('m', pos) - pos + 1);
        // Only trailing spaces and line breaks may be lost; every other byte, including malformed
        // input, must survive in order.
        EXPECT_EQ(plain, text.substr(0, text.find_last_not_of(" \n") + 1));
    }
    const std::string flow = style_yaml(texts[0]);
    // In texts[0], "stream" starts a continuation line of a wrapped flow mapping and must still be
    // coloured as a key.
    EXPECT_NE(flow.find(key("stream")), std::string::npos) << flow;
}

/*
 * Runs every case of the shared decoding table through decode_user_input_file_contents, comparing
 * either the decoded text or the chain of error messages. It also checks the types of the deepest
 * causes, the fixing of bom names, and the ASCII test. chain_of flattens nested exceptions by
 * recursion, and deepest_cause_is follows nested_ptr links until it reaches an exception that
 * holds no cause.
 */
#include "Core/App/user_text_decoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/App/newlines.hpp"
#include "Core/App/user_text_test_support.hpp"

namespace core::app {
namespace {

// The messages of an error and its causes, outermost first, and whether the deepest is a user error.
struct Chain {
    std::vector<std::string> messages;
    bool ends_in_user_error = false;
};

Chain chain_of(const std::exception& e) {
    // Every level of recursion overwrites the flag, so the innermost exception alone decides it.
    Chain chain{{e.what()}, dynamic_cast<const UserError*>(&e) != nullptr};
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& cause) {
        Chain rest = chain_of(cause);
        chain.messages.insert(chain.messages.end(), rest.messages.begin(), rest.messages.end());
        chain.ends_in_user_error = rest.ends_in_user_error;
    }
    return chain;
}

std::filesystem::path u8path(const std::string& name) {
    // The table's file names are UTF-8. Building the path from a u8string keeps them from being
    // read in the system's narrow encoding.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

TEST(DecodeUserInputFileContents, EveryCaseOfTheTable) {
    for (const testing::DecodingCase& c : testing::decoding_cases()) {
        try {
            const std::string text =
                decode_user_input_file_contents(u8path(c.filename), c.bytes, c.encoding, c.system_encoding);
            // A case without an expected text expects an error, so a successful decode counts as a
            // failure.
            if (c.text) {
                EXPECT_EQ(text, *c.text) << c.why;
            } else {
                ADD_FAILURE() << c.why << ": decoded to " << text;
            }
        } catch (const std::exception& e) {
            const Chain chain = chain_of(e);
            EXPECT_FALSE(c.text.has_value()) << c.why << ": " << e.what();
            EXPECT_EQ(chain.messages, c.chain) << c.why;
            EXPECT_TRUE(chain.ends_in_user_error) << c.why << ": the user would see a crash report";
        }
    }
}

// The deepest cause of what `call` throws is a T.
template <class T, class Call>
bool deepest_cause_is(Call call) {
    std::exception_ptr current;
    try {
        call();
        return false;
    } catch (...) {
        current = std::current_exception();
    }
    for (;;) {
        try {
            // First pass: step into the cause when the current exception carries one. Otherwise
            // the catch-all falls through and leaves current unchanged.
            std::rethrow_exception(current);
        } catch (const std::nested_exception& nested) {
            if (nested.nested_ptr()) {
                current = nested.nested_ptr();
                continue;
            }
        } catch (...) {}
        try {
            // Second pass: current holds no cause, so its own type decides the answer.
            std::rethrow_exception(current);
        } catch (const T&) {
            return true;
        } catch (...) {
            return false;
        }
    }
}

TEST(DecodeUserInputFileContents, ErrorTypesOfTheCauses) {
    EXPECT_TRUE(deepest_cause_is<UserLookupError>([] { decode_user_input_file_contents("a", "x", "nope"); }));
    EXPECT_TRUE(deepest_cause_is<UserDecodeError>([] { decode_user_input_file_contents("a", "x", "utf-8-sig"); }));
    EXPECT_TRUE(deepest_cause_is<UserDecodeError>(
        [] { decode_user_input_file_contents("a", std::string("\xFF\xFE\x00\xDC", 4), std::nullopt, "utf-8"); }));
    EXPECT_TRUE(
        deepest_cause_is<UserDecodeError>([] { decode_user_input_file_contents("a", "\xB3", std::nullopt, "utf-8"); }));
    EXPECT_TRUE(deepest_cause_is<UnambiguousNewlines>(
        [] { decode_user_input_file_contents("a", "a\r\nb\n", std::nullopt, "utf-8"); }));
}

TEST(FixedBomEncodingName, OnlyAWholeFinalWordBomBecomesSig) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"UTF-8 BOM", "UTF-8 sig"},
        {"utf-8-bom", "utf-8-sig"},
        {"utf-8-Bom  ", "utf-8-sig"},
        {"bom", "sig"},
        {"utf8bom", "utf8bom"},
        {"utf_8_bom", "utf_8_bom"},
        {"utf-8 bom x", "utf-8 bom x"},
        {"utf-8 boms", "utf-8 boms"},
        {"", ""},
        {"UTF-8", "UTF-8"},
    };
    for (const auto& [name, fixed] : cases) EXPECT_EQ(fixed_bom_encoding_name(name), fixed) << name;
}

TEST(IsAscii, EveryByteBelow80) {
    EXPECT_TRUE(is_ascii(""));
    // A NUL byte and 0x7F are both below 0x80.
    EXPECT_TRUE(is_ascii(std::string("a\0\x7F", 3)));
    EXPECT_FALSE(is_ascii("a\x80"));
}

}  // namespace
}  // namespace core::app

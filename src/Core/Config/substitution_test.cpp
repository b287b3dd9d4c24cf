/*
 * Checks how configuration texts are filled from a table of names. resolve_config_values fills
 * only the texts at paths a predicate accepts, and returns a new configuration over the same
 * source table. Substitutor answers single names: it throws SubstitutionKeyError for unknown or
 * null names unless it has a fallback, and it logs a debug line for each substitution, starting
 * with the text its context callback returns.
 */
#include "Core/Config/substitution.hpp"

#include <gtest/gtest.h>

#include "Core/Config/config_operations.hpp"
#include "Core/Config/config_test_support.hpp"
#include "Platform/Text/placeholders.hpp"

namespace core::config {
namespace {

using platform::List;
using platform::Mapping;
using platform::Value;

// EMPTY holds a null value, which counts as an unknown name unless a fallback is given.
const Mapping SUBSTITUTIONS{{"HOME", "C:\\Users\\u"}, {"N", 7}, {"EMPTY", Value()}};

// Accepts only texts stored under a key named filename, at any depth.
bool ends_in_filename(const CfgPath& path, const Value&) { return !path.empty() && path.back() == Value("filename"); }

TEST(ResolveConfigValues, FillsOnlyTheTextsThePredicateAccepts) {
    const Mapping input{
        {"handlers", Mapping{{"file", Mapping{{"filename", "${HOME}\\x-$N.log"}, {"stream", "${HOME}"}}},
                             {"other", Mapping{{"filename", "$$HOME"}}}}},
        {"format", "${HOME} $"},  // the predicate refuses it: even a stray "$" stays
        {"list", List{"${HOME}", 5}},
        {"${HOME}", Mapping{{"filename", 3}}},  // keys are never filled, non-texts never touched
    };
    const ConfigDict config = set_config_source(Value(input), text_source("by default"));
    const ConfigDict resolved = resolve_config_values(config, SUBSTITUTIONS, ends_in_filename);
    const Mapping& handlers = resolved.entries().at("handlers").as_mapping();
    EXPECT_EQ(handlers.at("file").as_mapping().at("filename"), Value("C:\\Users\\u\\x-7.log"));
    EXPECT_EQ(handlers.at("file").as_mapping().at("stream"), Value("${HOME}"));
    EXPECT_EQ(handlers.at("other").as_mapping().at("filename"), Value("$HOME"));
    EXPECT_EQ(resolved.entries().at("format"), Value("${HOME} $"));
    EXPECT_EQ(resolved.entries().at("list"), Value(List{"${HOME}", 5}));
    EXPECT_EQ(resolved.entries().at("${HOME}"), Value(Mapping{{"filename", 3}}));
    EXPECT_EQ(resolved.source_ptr(), config.source_ptr());  // the same table: sources unchanged
    // The input keeps its values, because the result is built separately.
    EXPECT_EQ(config.entries(), input);

    // Without a predicate nothing is filled.
    EXPECT_EQ(resolve_config_values(config, SUBSTITUTIONS, nullptr).entries(), input);
}

TEST(ResolveConfigValues, UnknownNamesAndStrayDollarsFail) {
    const auto resolve = [](const char* text) {
        const ConfigDict config = set_config_source(Value(Mapping{{"filename", text}}), nullptr);
        return resolve_config_values(config, SUBSTITUTIONS, ends_in_filename);
    };
    for (const char* unknown : {"${NOPE}", "$NOPE", "${EMPTY}"}) {
        try {
            resolve(unknown);
            ADD_FAILURE() << unknown;
        } catch (const SubstitutionKeyError& e) {
            // The reported name is bare, without "$" or braces, whether the text used the braced
            // or the bare form.
            EXPECT_EQ(e.name(), std::string(unknown).find("EMPTY") == std::string::npos ? "NOPE" : "EMPTY");
        }
    }
    try {
        resolve("a\nb $");
        ADD_FAILURE() << "a lone '$' at the end was accepted";
    } catch (const platform::text::PlaceholderError& e) {
        // Positions are 1-based: the lone "$" is the third character of the second line, after "b"
        // and a space.
        EXPECT_EQ(e.line(), 2U);
        EXPECT_EQ(e.column(), 3U);
    }
}

TEST(Substitutor, FallbackFlagAndDebugMessages) {
    const test::LogCapture log;
    // The callback supplies the context that starts each debug message, here "In a.b".
    Substitutor plain(SUBSTITUTIONS, [] { return std::string("In a.b"); });
    // The flag stays false until a name has been answered.
    EXPECT_FALSE(plain.substituted());
    EXPECT_EQ(plain("N"), Value(7));
    EXPECT_TRUE(plain.substituted());
    EXPECT_THROW(plain("NOPE"), SubstitutionKeyError);

    // With an empty context callback the message has no prefix, which is why its logged line
    // begins with a space.
    Substitutor with_fallback(SUBSTITUTIONS, {}, Value("?"));
    EXPECT_EQ(with_fallback("EMPTY"), Value("?"));

    // Traced: "$N$$" becomes "7$", logging one line for the name and one for the whole value at
    // a.filename.
    const ConfigDict config = set_config_source(Value(Mapping{{"a", Mapping{{"filename", "$N$$"}}}}), nullptr);
    resolve_config_values(config, SUBSTITUTIONS, ends_in_filename);
    EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                  "In a.b substituting '${N}' with 7",
                                  "Failed to substitute ${NOPE}In a.b",
                                  " substituting '${EMPTY}' with '?' (fallback value)",
                                  "In a.filename substituting '${N}' with 7",
                                  "Substituting value of a.filename: '$N$$' -> '7$'",
                              }));
}

}  // namespace
}  // namespace core::config

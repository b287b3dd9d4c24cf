/*
 * Tests for the confidential kinds, the brace template and the masking walk. Two test-only types
 * drive them. `Login` is a record whose fields can be read out and rebuilt, used to check that
 * records come back with masked fields. `Broken` subclasses `ConfidentialConvertibleToStr` without
 * overriding `hide`, `str` or `confidential_to_str`, used to check that the defaults' mutual calls
 * fail. The masking tests also check that their input stays unchanged.
 */
#include "Core/App/confidential.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;
using namespace core::app;

namespace {

// A record of three fields: `record_fields` hands them out as a mapping, and `rebuild_record`
// builds a new Login from a mapping with the same keys, which is how the masking walk puts a mask
// in place of a password.
struct Login : Object {
    Value user, password, extra;
    Login(Value u, Value p, Value e = Value()) : user(std::move(u)), password(std::move(p)), extra(std::move(e)) {}
    std::string class_name() const override { return "Test.Login"; }
    std::optional<Mapping> record_fields() const override {
        return Mapping{{"user", user}, {"password", password}, {"extra", extra}};
    }
    std::shared_ptr<const Object> rebuild_record(const Mapping& f) const override {
        return std::make_shared<Login>(f.at("user"), f.at("password"), f.at("extra"));
    }
};

// Overrides none of `hide`, `str` and `confidential_to_str`, so `str` gets the object itself back
// and `hide` reaches itself again through the default `confidential_to_str`.
struct Broken : ConfidentialConvertibleToStr {
    std::string class_name() const override { return "Test.Broken"; }
};

}  // namespace

TEST(Confidential, KindsShowRealValueAndMask) {
    const Value s = confidential_str("s3cret");
    EXPECT_EQ(s.str(), "s3cret");
    EXPECT_EQ(s.repr(), "ConfidentialStr('s3cret')");
    EXPECT_EQ(s, confidential_str("s3cret"));
    EXPECT_EQ(s.hash(), confidential_str("s3cret").hash());
    EXPECT_TRUE(is_confidential(s));
    EXPECT_EQ(hide_confidential(s), Value("********"));

    const Value p = confidential_path(Path("C:/x/y"));
    EXPECT_EQ(p.str(), Path("C:/x/y").string());
    EXPECT_EQ(hide_confidential(p), Value(Path("********")));

    // The one confidential argument is used as the real text in the text form. In the mask only
    // that argument is replaced, and the mask is a plain text, not a confidential value.
    const Value f = confidential_format("{}:{}", Tuple{{"host", confidential_str("pw")}});
    EXPECT_EQ(f.str(), "host:pw");
    EXPECT_EQ(hide_confidential(f), Value("host:********"));
    EXPECT_FALSE(is_confidential(hide_confidential(f)));
}

// A confidential text or path is the real value for everything but showing: it compares equal
// to, and hashes like, the plain value, so it is found as a mapping key either way.
TEST(Confidential, TextAndPathCompareAndHashAsTheirPlainValues) {
    const std::pair<Value, Value> cases[] = {
        {confidential_str("s3cret"), Value("s3cret")},
        {confidential_str(""), Value("")},
        {confidential_path(Path("C:/x/y")), Value(Path("C:/x/y"))},
    };
    for (const auto& [secret, plain] : cases) {
        SCOPED_TRACE(secret.repr());
        EXPECT_EQ(secret, plain);
        EXPECT_EQ(plain, secret);
        EXPECT_EQ(secret.hash(), plain.hash());
        const Mapping by_plain{{plain, 1}};
        EXPECT_NE(by_plain.find(secret), nullptr);
        const Mapping by_secret{{secret, 2}};
        EXPECT_NE(by_secret.find(plain), nullptr);
    }
    EXPECT_NE(confidential_str("s3cret"), Value("other"));
    // Equality follows the kind of the plain value as well, so the same characters as a text and
    // as a path differ.
    EXPECT_NE(confidential_str("C:/x/y"), confidential_path(Path("C:/x/y"))) << "a text is no path";
    EXPECT_NE(confidential_format("{}", Tuple{{Value("x")}}), Value("x")) << "a format is not its text";
}

TEST(Confidential, BrokenSubclassFailsInsteadOfRecursingForever) {
    const Value b(std::make_shared<Broken>());
    EXPECT_THROW(b.str(), std::logic_error);
    EXPECT_THROW(hide_confidential(b), std::logic_error);
}

TEST(FormatTemplate, FieldsAndErrors) {
    const std::vector<Value> args{"a", 7, 2.5};
    const Mapping kwargs{{"name", "N"}};
    struct Case {
        const char* format;
        const char* expected;
    };
    // With the arguments above, "{name}={1:03d}" takes the named N and pads the second positional
    // 7 to three digits, giving "N=007".
    const Case ok[] = {
        {"{}-{}-{}", "a-7-2.5"},
        {"{2}{0}{0}", "2.5aa"},
        {"{name}={1:03d}", "N=007"},
        {"{{{}}}", "{a}"},
        {"{0!r}|{0:>3}|{2:.2f}", "'a'|  a|2.50"},
        {"plain", "plain"},
    };
    for (const auto& c : ok) EXPECT_EQ(format_template(c.format, args, kwargs), c.expected) << c.format;
    // Mixing automatic "{}" and numbered "{0}" fields in one template is malformed in either
    // order, as are a lone brace, an unknown spec such as "zz" and an unclosed field.
    for (const char* bad : {"{", "}", "{0}{}", "{}{0}", "{1:zz}", "a{b"})
        EXPECT_THROW(format_template(bad, args, kwargs), std::invalid_argument) << bad;
    // "{}{}{}{}" asks for a fourth positional argument where there are three, so it counts as
    // missing, not malformed.
    for (const char* missing : {"{5}", "{other}", "{}{}{}{}"})
        EXPECT_THROW(format_template(missing, args, kwargs), std::out_of_range) << missing;
}

TEST(HideConfidential, ShapesAndTheInputStaysUnchanged) {
    const Value secret = confidential_str("pw");
    const Value tuple = Tuple{{"plain", secret}};
    const Value masked = hide_confidential(tuple);
    ASSERT_TRUE(masked.is_tuple());
    EXPECT_EQ(masked, Value(Tuple{{"plain", "********"}}));
    EXPECT_EQ(tuple.items()[1], secret);

    // Keys are never masked; values are.
    const Value by_key = Mapping{{secret, secret}, {"n", 1}};
    // The secret key stays a confidential value; only the mapped value becomes the mask.
    EXPECT_EQ(hide_confidential(by_key), Value(Mapping{{secret, "********"}, {"n", 1}}));

    // Plain scalars come back as they are; text is never split.
    for (const Value& v : {Value(Path("a/b")), Value(3), Value(true), Value(), Value("abc"), Value(Decimal("1.10"))})
        EXPECT_EQ(hide_confidential(v), v);
    // Confidential containers (configurations that hold secrets): Core/Config/config_dict_test.cpp.
}

TEST(HideConfidential, RecordsAreRebuiltWithMaskedFields) {
    const auto inner = std::make_shared<Login>("in", confidential_str("x"));
    const Value login(std::make_shared<Login>("me", confidential_str("pw"), Value(inner)));
    const Value masked = hide_confidential(Mapping{{"login", login}});
    const auto* out = masked.as_mapping().at("login").object_as<Login>();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->user, Value("me"));
    EXPECT_EQ(out->password, Value("********"));
    // The nested record was turned into a mapping by the conversion and stays one.
    EXPECT_EQ(out->extra, Value(Mapping{{"user", "in"}, {"password", "********"}, {"extra", Value()}}));
    // The original record still holds the real password, because masking builds new records.
    EXPECT_EQ(login.object_as<Login>()->password, confidential_str("pw"));
}

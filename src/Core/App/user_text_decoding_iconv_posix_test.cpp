// The expected texts of the decoding table checked against the C library's iconv.
#include <errno.h>
#include <iconv.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Core/App/user_text_test_support.hpp"

namespace core::app {
namespace {

// Converts the bytes from the named encoding to UTF-8. It gives nothing when iconv does not know
// the encoding, and a marker text when iconv rejects the bytes, so that the comparison then fails
// visibly.
std::optional<std::string> iconv_decode(const std::string& from, std::string in) {
    const iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(in.size() * 4 + 16, '\0');
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    const std::size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) return "iconv refused the bytes";
    // Cuts off the unused tail of the output buffer.
    out.resize(out.size() - out_left);
    return out;
}

TEST(DecodingTableAgainstIconv, ExpectedTextsAreWhatIconvMakesOfTheBytes) {
    int checked = 0;
    for (const testing::DecodingCase& c : testing::decoding_cases()) {
        // Only cases that name an oracle encoding are compared, using the bytes from c.skip on.
        if (c.oracle.empty()) continue;
        ASSERT_TRUE(c.text.has_value()) << c.why;
        const std::optional<std::string> expected = iconv_decode(c.oracle, c.bytes.substr(c.skip));
        if (!expected) {
            // An unknown encoding fails the test when the CI variable is "true"; otherwise the
            // whole test is skipped.
            if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true") FAIL() << c.oracle;
            GTEST_SKIP() << "iconv does not know " << c.oracle;
        }
        EXPECT_EQ(*c.text, *expected) << c.why;
        ++checked;
    }
    // Fails if too few cases were compared for the check to mean anything.
    EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace core::app

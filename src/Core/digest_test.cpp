/*
 * Tests the digest factory over the xxh family and the platform's standard digests. Each name must
 * give the known result for "abc", whether the input comes at construction or through later
 * updates. Reading a result must not end a digest, and unknown or extendable-output names must be
 * rejected with std::invalid_argument.
 */
#include "Core/digest.hpp"
#include "Platform/Text/byte_view.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

namespace core {
namespace {

using platform::byte_view;

TEST(DigestTest, BothFamiliesByName) {
    struct Case {
        const char* name;
        const char* hex_of_abc;
    };
    const Case cases[] = {
        {"xxh64", "44bc2cf5ad770999"},
        {"xxh32", "32d153ff"},
        {"xxh3", "78af5f94892f3950"},
        {"xxh3_128", "06b05ab6733a618578af5f94892f3950"},
        {"sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"SHA1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"md5", "900150983cd24fb0d6963f7d28e17f72"},
        {"sha3_256", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    };
    // The sha3_256 case is skipped, not failed, when the platform does not list it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Windows' CNG has SHA-3 only on its newest releases (and not under wine).
        if (std::string_view(c.name) == "sha3_256" && !algorithms_available().contains(c.name)) continue;
        // Initial data and later updates add up to the same input.
        EXPECT_EQ(new_digest(c.name, byte_view("abc"))->hexdigest(), c.hex_of_abc);
        // This run also passes usedforsecurity = false, which with libcrypto fetches with "-fips";
        // the result must still be the same.
        const auto split = new_digest(c.name, byte_view("a"), DigestOptions{.usedforsecurity = false});
        split->update(std::string_view("bc"));
        EXPECT_EQ(split->hexdigest(), c.hex_of_abc);
        // The reported digest_size must equal the length of the result actually produced.
        EXPECT_EQ(split->digest().size(), split->digest_size());
        // The name a digest reports must be one of the names listed as available.
        EXPECT_TRUE(algorithms_available().contains(split->name()));
    }
}

// Reading a result between updates must leave the state untouched. The sequence "ab", read, "c"
// must equal one digest of "abc", checked for one xxh digest and one platform digest.
TEST(DigestTest, ResultDoesNotEndTheDigest) {
    for (const char* name : {"xxh64", "sha256"}) {
        SCOPED_TRACE(name);
        const auto d = new_digest(name);
        d->update(std::string_view("ab"));
        (void)d->hexdigest();
        d->update(std::string_view("c"));
        EXPECT_EQ(d->hexdigest(), new_digest(name, byte_view("abc"))->hexdigest());
    }
}

TEST(DigestTest, AvailableNamesAndUnknownNames) {
    const auto names = algorithms_available();
    for (const char* name : {"xxh32", "xxh64", "xxh3_64", "xxh128", "sha256", "sha512", "md5"}) {
        EXPECT_TRUE(names.contains(name)) << name;
    }
    EXPECT_FALSE(names.contains("shake_128"));  // no fixed length, so not offered
    // shake_128 is neither listed nor constructible.
    EXPECT_THROW(new_digest("shake_128"), std::invalid_argument);
    try {
        (void)new_digest("xxh65");
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        // The message text is checked exactly, including the requested name.
        EXPECT_STREQ(e.what(), "unsupported hash type xxh65");
    }
}

}  // namespace
}  // namespace core

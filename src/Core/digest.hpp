#pragma once
// The digest factory: every digest the system computes, made by algorithm name. The xxHash
// family comes from libxxhash (seed 0); every other name goes to the platform's standard
// cryptographic digests.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Text/byte_view.hpp"

namespace core {

/// A running digest: fed with bytes, read as bytes or lowercase hexadecimal text.
class Digest {
public:
    virtual ~Digest() = default;

    /// The algorithm name the digest was made with, in lower case.
    virtual std::string name() const = 0;
    /// Number of bytes of the result.
    virtual std::size_t digest_size() const = 0;
    /// Feeds `data`; it is read in place, not copied.
    virtual void update(std::span<const std::byte> data) = 0;
    void update(std::string_view data) { update(platform::byte_view(data)); }
    /// The digest of everything fed so far, most significant byte first; feeding may go on.
    virtual std::vector<std::uint8_t> digest() const = 0;
    /// `digest()` as lowercase hexadecimal text.
    std::string hexdigest() const;
};

/// Options passed on to the platform's standard digests.
struct DigestOptions {
    /// False marks the use as not security-related, so that digests a restricted system
    /// forbids for security use stay available. The xxHash family ignores it.
    bool usedforsecurity = true;
};

/// The digest `name` fed with `data`. xxHash names: "xxh32", "xxh64", "xxh3_64" (also "xxh3"),
/// "xxh3_128" (also "xxh128"); any other name (such as "sha256") is looked up among the
/// platform's digests, case-insensitively. Throws std::invalid_argument for an unknown name.
std::unique_ptr<Digest> new_digest(std::string_view name, std::span<const std::byte> data = {},
                                   DigestOptions options = {});

/// Every name `new_digest` accepts, in lower case.
std::set<std::string> algorithms_available();

/// The names of the xxHash family.
const std::set<std::string>& xxhash_algorithms();

namespace detail {
/// The platform's digest `name` (lower case), or nullptr when the platform does not know it.
std::unique_ptr<Digest> new_system_digest(const std::string& name, bool usedforsecurity);
/// The names of the platform's digests, in lower case.
std::set<std::string> system_algorithms();
}  // namespace detail

}  // namespace core

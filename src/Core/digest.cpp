/*
 * Implements the xxHash digests over libxxhash streaming states, hexadecimal output, and the
 * factory that picks a digest by name. new_digest lowercases the name and tries the xxHash names
 * first, falling back to the platform's digests in detail. Each xxHash class owns one library
 * state freed by its unique_ptr deleter and resets it on construction, with seed 0 where the reset
 * takes one. It turns the running hash into bytes through the library's canonical form, most
 * significant byte first.
 */
#include "Core/digest.hpp"

#include <xxhash.h>

#include <algorithm>
#include <stdexcept>

namespace core {

namespace {

// Only ASCII A to Z change, so "SHA256" becomes "sha256", while non-ASCII bytes pass through
// untouched.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// The canonical struct's byte array is copied in order: 4 bytes for xxh32, 8 for the 64-bit forms
// and 16 for 128 bits.
template <class Canonical>
std::vector<std::uint8_t> canonical_bytes(const Canonical& c) {
    return {std::begin(c.digest), std::end(c.digest)};
}

class Xxh32Digest final : public Digest {
public:
    Xxh32Digest() : state_(XXH32_createState(), &XXH32_freeState) {
        // The library returns null when the state cannot be allocated, and that failure becomes
        // std::bad_alloc.
        if (!state_) throw std::bad_alloc();
        XXH32_reset(state_.get(), 0);
    }
    std::string name() const override { return "xxh32"; }
    std::size_t digest_size() const override { return 4; }
    void update(std::span<const std::byte> data) override { XXH32_update(state_.get(), data.data(), data.size()); }
    // Reading the digest leaves the streaming state as it is, so update may still be called
    // afterwards.
    std::vector<std::uint8_t> digest() const override {
        XXH32_canonical_t c;
        XXH32_canonicalFromHash(&c, XXH32_digest(state_.get()));
        return canonical_bytes(c);
    }

private:
    std::unique_ptr<XXH32_state_t, XXH_errorcode (*)(XXH32_state_t*)> state_;
};

class Xxh64Digest final : public Digest {
public:
    Xxh64Digest() : state_(XXH64_createState(), &XXH64_freeState) {
        if (!state_) throw std::bad_alloc();
        XXH64_reset(state_.get(), 0);
    }
    std::string name() const override { return "xxh64"; }
    std::size_t digest_size() const override { return 8; }
    void update(std::span<const std::byte> data) override { XXH64_update(state_.get(), data.data(), data.size()); }
    std::vector<std::uint8_t> digest() const override {
        XXH64_canonical_t c;
        XXH64_canonicalFromHash(&c, XXH64_digest(state_.get()));
        return canonical_bytes(c);
    }

private:
    std::unique_ptr<XXH64_state_t, XXH_errorcode (*)(XXH64_state_t*)> state_;
};

// XXH3 keeps one state type for both widths.
template <bool Wide>
class Xxh3Digest final : public Digest {
public:
    // The name is kept as passed, so "xxh3" and "xxh3_64" each report their own spelling.
    explicit Xxh3Digest(std::string name) : name_(std::move(name)), state_(XXH3_createState(), &XXH3_freeState) {
        if (!state_) throw std::bad_alloc();
        if constexpr (Wide) {
            XXH3_128bits_reset(state_.get());
        } else {
            XXH3_64bits_reset(state_.get());
        }
    }
    std::string name() const override { return name_; }
    std::size_t digest_size() const override { return Wide ? 16 : 8; }
    void update(std::span<const std::byte> data) override {
        if constexpr (Wide) {
            XXH3_128bits_update(state_.get(), data.data(), data.size());
        } else {
            XXH3_64bits_update(state_.get(), data.data(), data.size());
        }
    }
    std::vector<std::uint8_t> digest() const override {
        if constexpr (Wide) {
            XXH128_canonical_t c;
            XXH128_canonicalFromHash(&c, XXH3_128bits_digest(state_.get()));
            return canonical_bytes(c);
        } else {
            XXH64_canonical_t c;
            XXH64_canonicalFromHash(&c, XXH3_64bits_digest(state_.get()));
            return canonical_bytes(c);
        }
    }

private:
    std::string name_;
    std::unique_ptr<XXH3_state_t, XXH_errorcode (*)(XXH3_state_t*)> state_;
};

// Unknown names give nullptr rather than an error, so new_digest can go on to the platform
// digests.
std::unique_ptr<Digest> new_xxhash_digest(const std::string& name) {
    if (name == "xxh32") return std::make_unique<Xxh32Digest>();
    if (name == "xxh64") return std::make_unique<Xxh64Digest>();
    if (name == "xxh3_64" || name == "xxh3") return std::make_unique<Xxh3Digest<false>>(name);
    if (name == "xxh3_128" || name == "xxh128") return std::make_unique<Xxh3Digest<true>>(name);
    return nullptr;
}

}  // namespace

// Each byte becomes two characters, high nibble first: 0x0f gives "0f" and 0xa5 gives "a5".
std::string Digest::hexdigest() const {
    static constexpr char HEX[] = "0123456789abcdef";
    const std::vector<std::uint8_t> bytes = digest();
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        out += HEX[b >> 4];
        out += HEX[b & 0x0f];
    }
    return out;
}

const std::set<std::string>& xxhash_algorithms() {
    // Built once on first call; these names must match those new_xxhash_digest accepts.
    static const std::set<std::string> names{"xxh32", "xxh64", "xxh3", "xxh3_64", "xxh3_128", "xxh128"};
    return names;
}

// The error message keeps the caller's spelling rather than the lowercased name, and initial data
// is fed only when non-empty.
std::unique_ptr<Digest> new_digest(std::string_view name, std::span<const std::byte> data, DigestOptions options) {
    const std::string lower = ascii_lower(name);
    std::unique_ptr<Digest> digest = new_xxhash_digest(lower);
    if (!digest) digest = detail::new_system_digest(lower, options.usedforsecurity);
    if (!digest) throw std::invalid_argument("unsupported hash type " + std::string(name));
    if (!data.empty()) digest->update(data);
    return digest;
}

std::set<std::string> algorithms_available() {
    std::set<std::string> names = detail::system_algorithms();
    // Merging into a set drops any name that both sources report.
    names.insert(xxhash_algorithms().begin(), xxhash_algorithms().end());
    return names;
}

}  // namespace core

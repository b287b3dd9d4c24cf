// The platform's standard digests through OpenSSL's libcrypto (EVP).
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "Core/digest.hpp"

namespace core::detail {

namespace {

// Names that other tools spell with underscores, mapped to libcrypto's spelling.
const std::map<std::string, std::string>& underscore_aliases() {
    // The function-local static map is built on the first call and then returned by reference.
    // Both fetch and system_algorithms read it, so a name added here is accepted and also listed,
    // provided libcrypto can fetch its target.
    static const std::map<std::string, std::string> aliases{
        {"sha3_224", "SHA3-224"},   {"sha3_256", "SHA3-256"},     {"sha3_384", "SHA3-384"},
        {"sha3_512", "SHA3-512"},   {"sha512_224", "SHA512-224"}, {"sha512_256", "SHA512-256"},
        {"blake2b", "BLAKE2B-512"}, {"blake2s", "BLAKE2S-256"},
    };
    return aliases;
}

// These deleters let unique_ptr release fetched digest methods and contexts through libcrypto's
// own free functions on every exit path, throws included.
struct MdFree {
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct CtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdPtr = std::unique_ptr<EVP_MD, MdFree>;
using CtxPtr = std::unique_ptr<EVP_MD_CTX, CtxFree>;

// Takes the oldest queued libcrypto error and renders it into the 256-byte buffer, truncating
// longer text. It then empties the queue so that a later failure does not report a stale entry.
// With an empty queue the message ends in "unknown error".
[[noreturn]] void throw_crypto_error(const char* what) {
    const unsigned long code = ERR_get_error();
    char text[256] = "unknown error";
    if (code != 0) ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    throw std::runtime_error(std::string(what) + ": " + text);
}

// Extendable-output functions have no fixed result length, so they cannot serve here.
bool is_xof(const EVP_MD* md) { return (EVP_MD_get_flags(md) & EVP_MD_FLAG_XOF) != 0; }

// Names missing from the alias map go to libcrypto unchanged (e.g. "sha256", "SHA1"). The result
// is null both when nothing provides the name and when the algorithm is extendable-output.
MdPtr fetch(const std::string& name, bool usedforsecurity) {
    const auto alias = underscore_aliases().find(name);
    const std::string& fetch_name = alias != underscore_aliases().end() ? alias->second : name;
    // "-fips" drops the FIPS requirement, as a non-security use allows.
    MdPtr md(EVP_MD_fetch(nullptr, fetch_name.c_str(), usedforsecurity ? nullptr : "-fips"));
    // A failed fetch leaves an error queued; clearing it here keeps it out of the message of a
    // later throw_crypto_error.
    ERR_clear_error();
    // Returning nullptr here lets md's deleter free the fetched XOF method.
    if (md && is_xof(md.get())) return nullptr;
    return md;
}

// Keeps the fetched method alive for as long as the context that was initialised with it. The
// constructor initialises the context once, update feeds it, and digest reads it without finishing
// it.
class EvpDigest final : public Digest {
public:
    // Members are initialised in declaration order (name_, md_, ctx_), so md_ is set before
    // EVP_DigestInit_ex2 uses it. A failed context allocation throws std::bad_alloc.
    EvpDigest(std::string name, MdPtr md) : name_(std::move(name)), md_(std::move(md)), ctx_(EVP_MD_CTX_new()) {
        if (!ctx_) throw std::bad_alloc();
        if (EVP_DigestInit_ex2(ctx_.get(), md_.get(), nullptr) != 1) throw_crypto_error("digest init");
    }
    std::string name() const override { return name_; }
    std::size_t digest_size() const override { return static_cast<std::size_t>(EVP_MD_get_size(md_.get())); }
    void update(std::span<const std::byte> data) override {
        if (EVP_DigestUpdate(ctx_.get(), data.data(), data.size()) != 1) throw_crypto_error("digest update");
    }
    std::vector<std::uint8_t> digest() const override {
        // Finishing a copy leaves this digest open for more data.
        const CtxPtr copy(EVP_MD_CTX_new());
        if (!copy) throw std::bad_alloc();
        if (EVP_MD_CTX_copy_ex(copy.get(), ctx_.get()) != 1) throw_crypto_error("digest copy");
        // The buffer is sized for the largest result libcrypto can produce and then trimmed to the
        // length actually written, e.g. 32 bytes for sha256.
        std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(copy.get(), out.data(), &size) != 1) throw_crypto_error("digest final");
        out.resize(size);
        return out;
    }

private:
    std::string name_;
    MdPtr md_;
    CtxPtr ctx_;
};

// Callback for EVP_MD_do_all_provided. It skips XOFs, as fetch does, and lowercases each of a
// method's names in ASCII before inserting it into the std::set passed as arg. The set drops names
// that several providers list.
void collect_names(EVP_MD* md, void* arg) {
    if (is_xof(md)) return;
    EVP_MD_names_do_all(
        md,
        [](const char* name, void* data) {
            std::string lower(name);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
            // Object identifiers ("2.16.840...") are names too, but nobody asks for those.
            if (!lower.empty() && (lower[0] < '0' || lower[0] > '9')) {
                static_cast<std::set<std::string>*>(data)->insert(lower);
            }
        },
        arg);
}

}  // namespace

// A null result means the name is unknown or unusable here. A digest that is made keeps the name
// as the caller spelled it, e.g. "sha3_256" rather than "SHA3-256".
std::unique_ptr<Digest> new_system_digest(const std::string& name, bool usedforsecurity) {
    MdPtr md = fetch(name, usedforsecurity);
    if (!md) return nullptr;
    return std::make_unique<EvpDigest>(name, std::move(md));
}

std::set<std::string> system_algorithms() {
    std::set<std::string> names;
    EVP_MD_do_all_provided(nullptr, collect_names, &names);
    // An alias is listed only when it can be fetched with default properties, so an alias whose
    // target no provider offers stays out of the list.
    for (const auto& [alias, target] : underscore_aliases()) {
        if (fetch(alias, true)) names.insert(alias);
    }
    return names;
}

}  // namespace core::detail

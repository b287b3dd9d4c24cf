// The platform's standard digests through Windows CNG (bcrypt).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include "Core/digest.hpp"

namespace core::detail {

namespace {

// Only these six names are offered through CNG, each mapped to a CNG algorithm identifier.
// std::map::find matches exactly, so a differently cased name is not found in this map.
const std::map<std::string, const wchar_t*>& cng_names() {
    static const std::map<std::string, const wchar_t*> names{
        {"md4", BCRYPT_MD4_ALGORITHM},       {"md5", BCRYPT_MD5_ALGORITHM},       {"sha1", BCRYPT_SHA1_ALGORITHM},
        {"sha256", BCRYPT_SHA256_ALGORITHM}, {"sha384", BCRYPT_SHA384_ALGORITHM}, {"sha512", BCRYPT_SHA512_ALGORITHM},
    };
    return names;
}

// On failure the message names the call and gives the NTSTATUS value in decimal.
void check(NTSTATUS status, const char* what) {
    if (!BCRYPT_SUCCESS(status)) {
        throw std::runtime_error(std::string(what) + " failed with status " + std::to_string(status));
    }
}

// These deleters close providers and destroy hash objects through CNG when the owning unique_ptr
// goes.
struct ProviderClose {
    void operator()(BCRYPT_ALG_HANDLE h) const { BCryptCloseAlgorithmProvider(h, 0); }
};
struct HashDestroy {
    void operator()(BCRYPT_HASH_HANDLE h) const { BCryptDestroyHash(h); }
};
using ProviderPtr = std::unique_ptr<void, ProviderClose>;
using HashPtr = std::unique_ptr<void, HashDestroy>;

class CngDigest final : public Digest {
public:
    // provider_ takes the handle right after opening, so a throw from the later calls still closes
    // the provider. The hash object is created without a caller-supplied object buffer (nullptr,
    // 0).
    CngDigest(std::string name, const wchar_t* algorithm) : name_(std::move(name)) {
        BCRYPT_ALG_HANDLE alg = nullptr;
        check(BCryptOpenAlgorithmProvider(&alg, algorithm, nullptr, 0), "BCryptOpenAlgorithmProvider");
        provider_.reset(alg);
        DWORD size = 0;
        ULONG got = 0;
        // BCRYPT_HASH_LENGTH gives the result size in bytes, e.g. 32 for SHA256. It is stored so
        // that digest() can size its buffer.
        check(BCryptGetProperty(alg, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&size), sizeof size, &got, 0),
              "BCryptGetProperty");
        size_ = size;
        BCRYPT_HASH_HANDLE hash = nullptr;
        check(BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0), "BCryptCreateHash");
        hash_.reset(hash);
    }
    std::string name() const override { return name_; }
    std::size_t digest_size() const override { return size_; }
    void update(std::span<const std::byte> data) override {
        // BCryptHashData takes at most a ULONG per call.
        while (!data.empty()) {
            // Chunks are capped at 0x40000000 bytes (1 GiB), which fits in a ULONG. For example, 3
            // GiB of input takes three calls.
            const std::size_t n = std::min<std::size_t>(data.size(), 0x40000000);
            check(
                BCryptHashData(static_cast<BCRYPT_HASH_HANDLE>(hash_.get()),
                               reinterpret_cast<PUCHAR>(const_cast<std::byte*>(data.data())), static_cast<ULONG>(n), 0),
                "BCryptHashData");
            data = data.subspan(n);
        }
    }
    std::vector<std::uint8_t> digest() const override {
        // Finishing a duplicate leaves this digest open for more data.
        BCRYPT_HASH_HANDLE dup = nullptr;
        // The duplicate gets the current state; finishing it instead of hash_ lets update continue
        // afterwards.
        check(BCryptDuplicateHash(static_cast<BCRYPT_HASH_HANDLE>(hash_.get()), &dup, nullptr, 0, 0),
              "BCryptDuplicateHash");
        // The guard destroys the duplicate even when BCryptFinishHash throws through check.
        const HashPtr dup_guard(dup);
        std::vector<std::uint8_t> out(size_);
        check(BCryptFinishHash(dup, out.data(), static_cast<ULONG>(out.size()), 0), "BCryptFinishHash");
        return out;
    }

private:
    std::string name_;
    std::size_t size_ = 0;
    // provider_ is declared before hash_, so hash_ is destroyed first and the hash object goes
    // before the provider that created it.
    ProviderPtr provider_;
    HashPtr hash_;
};

}  // namespace

// usedforsecurity has no effect here. A name outside the six returns nullptr.
std::unique_ptr<Digest> new_system_digest(const std::string& name, bool /*usedforsecurity*/) {
    const auto found = cng_names().find(name);
    if (found == cng_names().end()) return nullptr;
    return std::make_unique<CngDigest>(name, found->second);
}

// Lists all six names without checking that the system can open each one.
std::set<std::string> system_algorithms() {
    std::set<std::string> names;
    for (const auto& [name, algorithm] : cng_names()) names.insert(name);
    return names;
}

}  // namespace core::detail

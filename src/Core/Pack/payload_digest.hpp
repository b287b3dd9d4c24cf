#pragma once
// The running digest of a payload's bytes: XXH3 with 64 bits (seed 0), which checks a payload
// of hundreds of megabytes in a few milliseconds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <xxhash.h>

#include <new>

namespace core::pack {

class PayloadDigest {
public:
    PayloadDigest() : state_(XXH3_createState(), &XXH3_freeState) {
        if (!state_) throw std::bad_alloc();
        XXH3_64bits_reset(state_.get());
    }
    void update(std::span<const std::byte> data) { XXH3_64bits_update(state_.get(), data.data(), data.size()); }
    std::uint64_t value() const { return XXH3_64bits_digest(state_.get()); }

private:
    std::unique_ptr<XXH3_state_t, XXH_errorcode (*)(XXH3_state_t*)> state_;
};

}  // namespace core::pack

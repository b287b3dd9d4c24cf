#pragma once
// The running XXH64 digest (seed 0) of a payload's bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <xxhash.h>

namespace core::pack {

class PayloadDigest {
public:
    PayloadDigest() : state_(XXH64_createState(), &XXH64_freeState) {
        if (!state_) throw std::bad_alloc();
        XXH64_reset(state_.get(), 0);
    }
    void update(std::span<const std::byte> data) { XXH64_update(state_.get(), data.data(), data.size()); }
    std::uint64_t value() const { return XXH64_digest(state_.get()); }

private:
    std::unique_ptr<XXH64_state_t, XXH_errorcode (*)(XXH64_state_t*)> state_;
};

}  // namespace core::pack

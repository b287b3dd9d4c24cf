#pragma once
// An open-addressing index of positions in a sequence that its owner keeps.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

/// Finds the position of a key in a sequence in O(1) on average without copying the keys: each
/// slot holds 32 bits of the key's hash (its tag) beside the position, so a search compares tags
/// before it asks the owner to compare keys, and a growing table places the slots again from
/// their tags alone. At most 5/8 of the slots are used, so that a search ends after a few slots.
/// Positions are below 2^32 - 1. Only the mutating operations change it, so concurrent readers
/// stay safe.
class PositionIndex {
public:
    /// The tag of a 64-bit hash.
    static constexpr std::uint32_t tag_of(std::uint64_t hash) noexcept {
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }

    bool empty() const noexcept { return slots_.empty(); }
    void clear() noexcept {
        slots_.clear();
        used_ = 0;
    }

    /// Makes room for `count` positions; slots found before are invalid afterwards.
    void reserve(std::size_t count);

    /// The slot holding a position with `tag` that `is_key(position)` accepts, or else the empty
    /// slot where the search ended. Not on an empty index.
    template <class IsKey>
    std::size_t find_slot(std::uint32_t tag, const IsKey& is_key) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = slots_[i];
            if (slot == 0 || (tag_in(slot) == tag && is_key(position_in(slot)))) return i;
        }
    }

    /// The position held by `slot`, nullopt for an empty slot.
    std::optional<std::size_t> position_at(std::size_t slot) const noexcept {
        if (slots_[slot] == 0) return std::nullopt;
        return position_in(slots_[slot]);
    }

    /// Puts a position into the empty `slot` that `find_slot` gave for `tag`; reserve first.
    void fill(std::size_t slot, std::uint32_t tag, std::size_t position) noexcept {
        slots_[slot] = (static_cast<std::uint64_t>(tag) << 32) | static_cast<std::uint64_t>(position + 1);
        ++used_;
    }

    /// Adds a position whose key the index does not hold yet.
    void add(std::uint32_t tag, std::size_t position);

    /// Asks the processor for the first slot of `tag` ahead of the search.
    void prefetch(std::uint32_t tag) const noexcept {
#if defined(__GNUC__)
        if (!slots_.empty()) __builtin_prefetch(&slots_[tag & (slots_.size() - 1)]);
#else
        (void)tag;
#endif
    }

private:
    static constexpr std::uint32_t tag_in(std::uint64_t slot) noexcept {
        return static_cast<std::uint32_t>(slot >> 32);
    }
    static constexpr std::size_t position_in(std::uint64_t slot) noexcept {
        return static_cast<std::size_t>(slot & 0xffffffffu) - 1;
    }

    std::vector<std::uint64_t> slots_;  // 0 (empty) or tag << 32 | position + 1
    std::size_t used_ = 0;
};

}  // namespace platform

/*
 * Grows the slot table and adds positions. Growth places every slot again from the tag held in its
 * upper 32 bits, so the owner's keys are never consulted.
 */
#include "Platform/Value/position_index.hpp"

#include <algorithm>
#include <utility>

namespace platform {

void PositionIndex::reserve(std::size_t count) {
    // The size doubles, starting at 64, until count fits within 5/8: reserving 40 gives 64 slots
    // (320 ≤ 320), and 41 gives 128.
    std::size_t size = slots_.size();
    while (count * 8 > size * 5) size = std::max<std::size_t>(size * 2, 64);
    if (size == slots_.size()) return;
    std::vector<std::uint64_t> old = std::exchange(slots_, std::vector<std::uint64_t>(size, 0));
    const std::size_t mask = size - 1;
    for (const std::uint64_t slot : old) {
        if (slot == 0) continue;
        std::size_t i = tag_in(slot) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void PositionIndex::add(std::uint32_t tag, std::size_t position) {
    // Reserving first keeps an empty slot in the table; a search that accepts no position then
    // stops at the first empty slot.
    reserve(used_ + 1);
    fill(find_slot(tag, [](std::size_t) { return false; }), tag, position);
}

}  // namespace platform

// Text into the member index of an archive: parse_block_index fails only with its own error; an
// index it gives is the text's only form (written back, it is the same text), and the lookup
// places every named member in the blocks from its own up to the next named one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kelomanager/block_index.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void check_lookup(const kelomanager::BlockIndex& index, std::string_view probe) {
    const kelomanager::BlockLookup lookup(index);
    const auto& members = index.first_members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!members[i]) continue;
        const auto blocks = lookup.blocks_of(*members[i]);
        check(blocks && blocks->first == i && blocks->second > i && blocks->second <= members.size());
        for (std::size_t b = i + 1; b < blocks->second; ++b) check(!members[b]);
        check(blocks->second == members.size() || members[blocks->second].has_value());
    }
    // Any other name lies in the blocks of the last named member before it, or in none.
    const auto blocks = lookup.blocks_of(probe);
    if (!blocks) {
        check(kelomanager::member_order_less(probe, *members.front()));
        return;
    }
    check(members[blocks->first].has_value() && !kelomanager::member_order_less(probe, *members[blocks->first]));
    if (blocks->second < members.size()) check(kelomanager::member_order_less(probe, *members[blocks->second]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const kelomanager::BlockIndex index = kelomanager::parse_block_index(text);
        const std::string written = kelomanager::to_text(index);
        check(written == text);
        check(kelomanager::parse_block_index(written) == index);
        check_lookup(index, text.substr(text.size() / 2, 12));
    } catch (const kelomanager::BlockIndexError&) {}
    return 0;
}

#include "Core/Config/source_table.hpp"

#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "Core/Config/config_path.hpp"
#include "Platform/Value/position_index.hpp"

namespace core::config {

using platform::Value;

namespace {

constexpr std::size_t NOT_FOUND = std::numeric_limits<std::size_t>::max();
// Nodes with up to this many keys, or sources, are searched from end to end.
constexpr std::size_t LINEAR_SEARCH = 8;

std::uint32_t to_u32(std::size_t n) {
    if (n >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("a source table node beyond 2^32 - 2");
    return static_cast<std::uint32_t>(n);
}

std::uint32_t tag_of(const Value& key) { return platform::PositionIndex::tag_of(key.hash()); }

}  // namespace

struct SourceTable::Node {
    // One key of the node: the entry at its path and the node below it, each of which may be
    // missing; a slot with neither is dead, left behind by a removal until the node is compacted.
    struct Slot {
        static constexpr std::uint32_t NO_ENTRY = 0;
        static constexpr std::uint32_t NULL_SOURCE = 1;
        std::uint32_t source = NO_ENTRY;  // NO_ENTRY, NULL_SOURCE, or 2 + the index in `sources`
        std::uint32_t line = 0;           // of a placed source, from 1; 0 when not placed
        std::uint32_t column = 0;
        std::uint32_t below = 0;  // 1 + the index in `children`, or 0
        bool has_entry() const { return source != NO_ENTRY; }
        bool dead() const { return source == NO_ENTRY && below == 0; }
    };

    std::vector<Slot> slots;  // in the order in which their keys were first set
    // One key per slot; empty while the keys are those of a sequence, 0, 1, 2, ... in order.
    std::vector<Value> keys;
    platform::PositionIndex index;   // of the live slots by key, once there are more than a few keys
    std::vector<SourcePtr> sources;  // every source the slots name, once
    std::unordered_map<const ConfigSource*, std::uint32_t> source_index;  // once there are more than a few
    std::vector<std::shared_ptr<Node>> children;                          // null where removed
    std::size_t entries = 0;                                              // in this node and below
    std::size_t dead = 0;

    bool sequence_keys() const { return keys.empty(); }
    Value key_at(std::size_t i) const { return sequence_keys() ? Value(i) : keys[i]; }

    // The live slot of `key`, or NOT_FOUND.
    std::size_t find(const Value& key) const {
        if (sequence_keys()) {
            if (!key.is_int() || key.as_int() < 0) return NOT_FOUND;
            const auto i = static_cast<std::uint64_t>(key.as_int());
            return i < slots.size() && !slots[i].dead() ? static_cast<std::size_t>(i) : NOT_FOUND;
        }
        if (index.empty()) {
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (!slots[i].dead() && keys[i] == key) return i;
            return NOT_FOUND;
        }
        const std::size_t at =
            index.find_slot(tag_of(key), [&](std::size_t i) { return !slots[i].dead() && keys[i] == key; });
        const std::optional<std::size_t> position = index.position_at(at);
        return position ? *position : NOT_FOUND;
    }

    // A new slot for `key`, which has no live one, at the end.
    std::size_t add(const Value& key) {
        const std::size_t i = slots.size();
        if (sequence_keys()) {
            if (key.is_int() && key.as_int() >= 0 && static_cast<std::uint64_t>(key.as_int()) == i) {
                slots.emplace_back();
                return i;
            }
            name_keys();
        }
        // The index is made of the live slots, which the new one is not yet.
        if (index.empty() && keys.size() >= LINEAR_SEARCH) rebuild_index();
        keys.push_back(key);
        slots.emplace_back();
        if (!index.empty()) index.add(tag_of(key), i);
        return i;
    }

    // Writes down the keys of a sequence, so that other keys may follow.
    void name_keys() {
        keys.reserve(slots.size() + 1);
        for (std::size_t i = 0; i < slots.size(); ++i) keys.emplace_back(i);
        if (keys.size() >= LINEAR_SEARCH) rebuild_index();
    }

    void rebuild_index() {
        index.clear();
        index.reserve(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (!slots[i].dead()) index.add(tag_of(keys[i]), i);
    }

    std::uint32_t intern(const SourcePtr& source) {
        if (!source) return Slot::NULL_SOURCE;
        if (source_index.empty()) {
            for (std::size_t i = sources.size(); i-- > 0;)
                if (sources[i] == source) return to_u32(i + 2);
            if (sources.size() < LINEAR_SEARCH) {
                sources.push_back(source);
                return to_u32(sources.size() + 1);
            }
            for (std::size_t i = 0; i < sources.size(); ++i) source_index.emplace(sources[i].get(), to_u32(i));
        }
        const auto [it, added] = source_index.try_emplace(source.get(), to_u32(sources.size()));
        if (added) sources.push_back(source);
        return it->second + 2;
    }

    // After a slot's source was set: the sources no slot names any more are dropped once they
    // outnumber the slots, so that setting sources again and again takes no more room.
    void tidy_sources() {
        if (sources.size() <= 2 * slots.size() + LINEAR_SEARCH) return;
        std::vector<SourcePtr> named;
        std::unordered_map<std::uint32_t, std::uint32_t> renumbered;
        for (Slot& slot : slots) {
            if (slot.source < 2) continue;
            const auto [it, added] = renumbered.try_emplace(slot.source, to_u32(named.size() + 2));
            if (added) named.push_back(sources[slot.source - 2]);
            slot.source = it->second;
        }
        sources = std::move(named);
        source_index.clear();
        if (sources.size() > LINEAR_SEARCH)
            for (std::size_t i = 0; i < sources.size(); ++i) source_index.emplace(sources[i].get(), to_u32(i));
    }

    SourcePtr source_of(const Slot& slot) const {
        if (slot.source == Slot::NULL_SOURCE) return nullptr;
        const SourcePtr& source = sources[slot.source - 2];
        if (slot.line == 0) return source;
        // Only set_placed places a source, and only a file's.
        return static_cast<const FileConfigSource&>(*source).with_location(
            location_text(slot.line - 1, slot.column - 1));
    }

    // The entries at the path of `slot` and below it.
    std::size_t entries_at(const Slot& slot) const {
        return (slot.has_entry() ? 1 : 0) + (slot.below != 0 ? children[slot.below - 1]->entries : 0);
    }

    // After a slot lost what it held: counts it dead, and gives up the room of dead slots,
    // children and sources once they outgrow what is alive.
    void bury() {
        ++dead;
        if (sequence_keys()) {
            while (!slots.empty() && slots.back().dead()) {
                slots.pop_back();
                --dead;
            }
        }
        if (dead > 32 && dead * 2 > slots.size()) compact();
    }

    void compact() {
        if (sequence_keys()) name_keys();
        std::vector<Slot> live_slots;
        std::vector<Value> live_keys;
        std::vector<std::shared_ptr<Node>> live_children;
        std::vector<SourcePtr> live_sources;
        std::unordered_map<std::uint32_t, std::uint32_t> renumbered;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            Slot slot = slots[i];
            if (slot.dead()) continue;
            if (slot.below != 0) {
                live_children.push_back(std::move(children[slot.below - 1]));
                slot.below = to_u32(live_children.size());
            }
            if (slot.source >= 2) {
                const auto [it, added] = renumbered.try_emplace(slot.source, to_u32(live_sources.size() + 2));
                if (added) live_sources.push_back(sources[slot.source - 2]);
                slot.source = it->second;
            }
            live_slots.push_back(slot);
            live_keys.push_back(std::move(keys[i]));
        }
        slots = std::move(live_slots);
        keys = std::move(live_keys);
        children = std::move(live_children);
        sources = std::move(live_sources);
        source_index.clear();
        dead = 0;
        index.clear();
        if (keys.size() >= LINEAR_SEARCH) rebuild_index();
    }
};

namespace {

using Node = SourceTable::Node;

// `node` made the table's own: copied when another table shares it.
Node& own(std::shared_ptr<Node>& node) {
    if (!node) {
        node = std::make_shared<Node>();
    } else if (node.use_count() > 1) {
        node = std::make_shared<Node>(*node);
    }
    return *node;
}

// The node and slot of `path` (not empty), or a null node.
std::pair<const Node*, std::size_t> locate(const Node& root, const CfgPath& path) {
    const Node* node = &root;
    for (std::size_t i = 0;; ++i) {
        const std::size_t slot = node->find(path[i]);
        if (slot == NOT_FOUND) return {nullptr, 0};
        if (i + 1 == path.size()) return {node, slot};
        const std::uint32_t below = node->slots[slot].below;
        if (below == 0) return {nullptr, 0};
        node = node->children[below - 1].get();
    }
}

}  // namespace

// --- the table

SourceTable::SourceTable() : root_(std::make_shared<Node>()) {}

SourceTable::SourceTable(std::initializer_list<Entry> entries) : SourceTable() {
    for (const Entry& e : entries) set(e.first, e.second);
}

std::size_t SourceTable::size() const { return root_->entries + (root_entry_ ? 1 : 0); }

bool SourceTable::contains(const CfgPath& path) const {
    if (path.empty()) return root_entry_.has_value();
    const auto [node, slot] = locate(*root_, path);
    return node != nullptr && node->slots[slot].has_entry();
}

std::optional<SourcePtr> SourceTable::find(const CfgPath& path) const {
    if (path.empty()) return root_entry_;
    const auto [node, slot] = locate(*root_, path);
    if (node == nullptr || !node->slots[slot].has_entry()) return std::nullopt;
    return node->source_of(node->slots[slot]);
}

SourcePtr SourceTable::at(const CfgPath& path) const {
    std::optional<SourcePtr> found = find(path);
    if (!found) throw std::out_of_range("no source entry for '" + format_path(path) + "'");
    return std::move(*found);
}

std::pair<SourceTable::Node*, std::size_t> SourceTable::make_slot(const CfgPath& path) {
    chain_.clear();
    Node* node = &own(root_);
    for (std::size_t i = 0;; ++i) {
        std::size_t slot = node->find(path[i]);
        if (slot == NOT_FOUND) slot = node->add(path[i]);
        chain_.emplace_back(node, slot);
        if (i + 1 == path.size()) return {node, slot};
        Node::Slot& way = node->slots[slot];
        if (way.below == 0) {
            node->children.push_back(std::make_shared<Node>());
            way.below = to_u32(node->children.size());
        }
        node = &own(node->children[way.below - 1]);
    }
}

void SourceTable::count_along(std::ptrdiff_t delta) {
    for (const auto& [node, slot] : chain_)
        node->entries = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(node->entries) + delta);
}

void SourceTable::prune() {
    for (std::size_t d = chain_.size(); d-- > 0;) {
        auto& [node, index] = chain_[d];
        Node::Slot& slot = node->slots[index];
        if (slot.below != 0 && node->children[slot.below - 1]->entries == 0) {
            node->children[slot.below - 1].reset();
            slot.below = 0;
        }
        if (!slot.dead()) return;  // what is above keeps something below
        node->bury();
    }
}

void SourceTable::set(const CfgPath& path, SourcePtr source) {
    if (path.empty()) {
        root_entry_ = std::move(source);
        return;
    }
    const auto [node, index] = make_slot(path);
    Node::Slot& slot = node->slots[index];
    const bool added = !slot.has_entry();
    slot.source = node->intern(source);
    slot.line = 0;
    slot.column = 0;
    node->tidy_sources();
    if (added) count_along(1);
}

void SourceTable::set_placed(const CfgPath& path, const std::shared_ptr<const FileConfigSource>& file, std::size_t line,
                             std::size_t column) {
    if (path.empty()) {
        root_entry_ = file->with_location(location_text(line, column));
        return;
    }
    const std::uint32_t line1 = to_u32(line + 1);
    const std::uint32_t column1 = to_u32(column + 1);
    const auto [node, index] = make_slot(path);
    Node::Slot& slot = node->slots[index];
    const bool added = !slot.has_entry();
    slot.source = node->intern(file);
    slot.line = line1;
    slot.column = column1;
    node->tidy_sources();
    if (added) count_along(1);
}

bool SourceTable::erase(const CfgPath& path) {
    if (path.empty()) return std::exchange(root_entry_, std::nullopt).has_value();
    const auto [found, found_index] = locate(*root_, path);
    if (found == nullptr || !found->slots[found_index].has_entry()) return false;
    const auto [node, index] = make_slot(path);
    Node::Slot& slot = node->slots[index];
    slot.source = Node::Slot::NO_ENTRY;
    slot.line = 0;
    slot.column = 0;
    count_along(-1);
    prune();
    return true;
}

std::size_t SourceTable::erase_below(const CfgPath& path) {
    if (path.empty()) {
        const std::size_t n = size();
        root_ = std::make_shared<Node>();
        root_entry_.reset();
        return n;
    }
    const auto [found, found_index] = locate(*root_, path);
    if (found == nullptr) return 0;
    const std::size_t n = found->entries_at(found->slots[found_index]);
    if (n == 0) return 0;
    const auto [node, index] = make_slot(path);
    Node::Slot& slot = node->slots[index];
    if (slot.below != 0) node->children[slot.below - 1].reset();
    slot = Node::Slot{};
    count_along(-static_cast<std::ptrdiff_t>(n));
    prune();
    return n;
}

void SourceTable::replace_below(const CfgPath& path, const SourceTable& other) {
    if (&other == this) return;
    if (path.empty()) {
        root_ = other.root_;
        root_entry_ = other.root_entry_;
        return;
    }
    const auto [from_node, from_index] = locate(*other.root_, path);
    const std::size_t n = from_node == nullptr ? 0 : from_node->entries_at(from_node->slots[from_index]);
    if (n == 0) {
        erase_below(path);
        return;
    }
    const Node::Slot& from = from_node->slots[from_index];
    // The slot keeps its place among its parent's keys, as a mapping's key keeps its place when
    // it is set again.
    const auto [node, index] = make_slot(path);
    Node::Slot& slot = node->slots[index];
    const std::size_t old = node->entries_at(slot);
    slot.source = from.source >= 2 ? node->intern(from_node->sources[from.source - 2]) : from.source;
    slot.line = from.line;
    slot.column = from.column;
    if (from.below == 0) {
        if (slot.below != 0) node->children[slot.below - 1].reset();
        slot.below = 0;
    } else if (slot.below != 0) {
        node->children[slot.below - 1] = from_node->children[from.below - 1];
    } else {
        node->children.push_back(from_node->children[from.below - 1]);
        slot.below = to_u32(node->children.size());
    }
    count_along(static_cast<std::ptrdiff_t>(n) - static_cast<std::ptrdiff_t>(old));
}

std::vector<CfgPath> SourceTable::paths() const {
    std::vector<CfgPath> out;
    out.reserve(size());
    for (const Entry& e : *this) out.push_back(e.first);
    return out;
}

// --- walking the entries

SourceTable::ConstIterator::ConstIterator(const SourceTable& table) {
    if (!table.root_->slots.empty()) stack_.push_back(Frame{table.root_.get(), 0, false});
    if (table.root_entry_) {
        at_root_entry_ = true;
        entry_ = Entry{CfgPath{}, *table.root_entry_};
    } else {
        advance();
    }
}

void SourceTable::ConstIterator::advance() {
    at_root_entry_ = false;
    CfgPath& path = entry_.first;
    while (!stack_.empty()) {
        Frame& frame = stack_.back();
        const Node& node = *frame.node;
        if (frame.slot >= node.slots.size()) {
            stack_.pop_back();
            if (!stack_.empty()) {
                ++stack_.back().slot;
                stack_.back().entry_done = false;
            }
            continue;
        }
        const Node::Slot& slot = node.slots[frame.slot];
        if (slot.dead()) {
            ++frame.slot;
            continue;
        }
        path.resize(stack_.size());
        path.back() = node.key_at(frame.slot);
        if (!frame.entry_done) {
            frame.entry_done = true;
            if (slot.has_entry()) {
                entry_.second = node.source_of(slot);
                return;
            }
        }
        if (slot.below != 0) {
            stack_.push_back(Frame{node.children[slot.below - 1].get(), 0, false});
            continue;
        }
        ++frame.slot;
        frame.entry_done = false;
    }
    entry_ = Entry{};
}

// --- comparing

bool same_source(const SourcePtr& a, const SourcePtr& b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a == b || a->equals(*b);
}

bool operator==(const SourceTable& a, const SourceTable& b) {
    if (a.size() != b.size()) return false;
    auto j = b.begin();
    for (auto i = a.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || !same_source(i->second, j->second)) return false;
    }
    return true;
}

}  // namespace core::config

#pragma once
// The table that says, for every scalar leaf of a configuration, where its value came from.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Core/Config/config_source.hpp"
#include "Core/dict_processor.hpp"

namespace core::config {

/// A table from the `CfgPath` of a value to its source (null when unknown).
///
/// It is kept as a tree of path items, like the configuration it describes, so that what is below
/// one path is taken, replaced or removed as a whole (`replace_below`, `erase_below`) in time that
/// depends on the depth of the path alone: copies share the nodes of the tree until one of them
/// changes a node (that node and those above it are then copied), as values share containers.
/// The keys of a sequence (0, 1, 2, ...) are not stored, and a source placed in a file
/// (`set_placed`) is kept as the file's source and two numbers: an entry of a large sequence read
/// from a file takes 16 bytes.
///
/// Entries are in the order of the tree: the entries below one path stay together, the keys of
/// one path in the order they were first set; a key set again once everything at and below it was
/// removed goes to the end. Lookups, insertions and removals take time in the depth of the path.
class SourceTable {
public:
    using Entry = std::pair<CfgPath, SourcePtr>;
    /// A node of the tree: the keys below one path. Defined where the table is implemented.
    struct Node;

    /// Walks the entries in table order; each entry is made when it is reached (a placed source
    /// becomes a new `FileConfigSource`), and is valid until the iterator moves on.
    class ConstIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        ConstIterator() = default;
        reference operator*() const { return entry_; }
        pointer operator->() const { return &entry_; }
        ConstIterator& operator++() {
            advance();
            return *this;
        }
        /// Equal at the same place of the same table, or both at the end.
        friend bool operator==(const ConstIterator& a, const ConstIterator& b) {
            return a.stack_ == b.stack_ && a.at_root_entry_ == b.at_root_entry_;
        }

    private:
        friend class SourceTable;
        struct Frame {
            const Node* node;
            std::size_t slot;
            bool entry_done;
            friend bool operator==(const Frame&, const Frame&) = default;
        };
        explicit ConstIterator(const SourceTable& table);
        void advance();
        std::vector<Frame> stack_;
        bool at_root_entry_ = false;
        Entry entry_;
    };
    /// The name that generic container code looks for.
    using const_iterator = ConstIterator;

    SourceTable();
    SourceTable(std::initializer_list<Entry> entries);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    ConstIterator begin() const { return ConstIterator(*this); }
    ConstIterator end() const { return ConstIterator(); }

    bool contains(const CfgPath& path) const;
    /// The entry's source (possibly null), or nothing when the table has no entry for `path`.
    std::optional<SourcePtr> find(const CfgPath& path) const;
    /// The entry's source; throws std::out_of_range naming the path when there is none.
    SourcePtr at(const CfgPath& path) const;
    /// Sets the source of `path`: a new path goes to the end of its parent's keys, an existing one
    /// keeps its place.
    void set(const CfgPath& path, SourcePtr source);
    /// Sets the source of `path` to `file` at a place (line and column from 0, below 2^32 - 1):
    /// `find` and `at` give `file->with_location(location_text(line, column))`.
    void set_placed(const CfgPath& path, const std::shared_ptr<const FileConfigSource>& file, std::size_t line,
                    std::size_t column);
    /// Removes the entry of `path`; whether there was one.
    bool erase(const CfgPath& path);
    /// Removes the entry of `path` and every entry below it; how many there were.
    std::size_t erase_below(const CfgPath& path);
    /// Makes the entries at and below `path` those of `other` at and below the same path: what was
    /// there is removed, and what `other` has there is shared, not copied.
    void replace_below(const CfgPath& path, const SourceTable& other);
    /// The paths, in table order.
    std::vector<CfgPath> paths() const;

    /// Equal when both hold the same paths with equal sources, in the same order.
    friend bool operator==(const SourceTable& a, const SourceTable& b);

private:
    // The node and slot of `path` (not empty), added with the nodes on the way when missing; every
    // node on the way is made this table's own. `chain_` then holds the nodes and slots of the
    // way, the root's first.
    std::pair<Node*, std::size_t> make_slot(const CfgPath& path);
    // After `make_slot`: adds `delta` to the entry counts of the nodes on the way.
    void count_along(std::ptrdiff_t delta);
    // After `make_slot` and a removal: drops what is left empty on the way, deepest first.
    void prune();

    std::shared_ptr<Node> root_;
    // The entry of the empty path: only a table that does not fit a configuration has one.
    std::optional<SourcePtr> root_entry_;
    std::vector<std::pair<Node*, std::size_t>> chain_;  // scratch of make_slot
};

/// Whether two sources are equal (both null, or equal objects).
bool same_source(const SourcePtr& a, const SourcePtr& b);

}  // namespace core::config

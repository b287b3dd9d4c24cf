#pragma once
// The table that says, for every scalar leaf of a configuration, where its value came from.
#include <cstddef>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/Config/config_source.hpp"
#include "Core/dict_processor.hpp"

namespace core::config {

/// An ordered table from the `CfgPath` of a value to its source (null when unknown). Entries keep
/// the order in which their paths were first set; lookups, insertions and removals take constant
/// time on average, so tables of large configurations are built and merged in linear time.
class SourceTable {
public:
    using Entry = std::pair<CfgPath, SourcePtr>;

    class ConstIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        ConstIterator() = default;
        reference operator*() const { return **it_; }
        pointer operator->() const { return &**it_; }
        ConstIterator& operator++() {
            ++it_;
            skip();
            return *this;
        }
        ConstIterator operator++(int) {
            ConstIterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const ConstIterator& a, const ConstIterator& b) { return a.it_ == b.it_; }

    private:
        friend class SourceTable;
        using Slot = std::vector<std::optional<Entry>>::const_iterator;
        ConstIterator(Slot it, Slot end) : it_(it), end_(end) { skip(); }
        void skip() {
            while (it_ != end_ && !it_->has_value()) ++it_;
        }
        Slot it_;
        Slot end_;
    };
    /// The name that generic container code looks for.
    using const_iterator = ConstIterator;

    SourceTable() = default;
    SourceTable(std::initializer_list<Entry> entries);

    std::size_t size() const { return index_.size(); }
    bool empty() const { return index_.empty(); }
    ConstIterator begin() const { return ConstIterator(slots_.begin(), slots_.end()); }
    ConstIterator end() const { return ConstIterator(slots_.end(), slots_.end()); }

    bool contains(const CfgPath& path) const { return index_.count(path) != 0; }
    /// The entry's source (possibly null), or nullptr when the table has no entry for `path`.
    const SourcePtr* find(const CfgPath& path) const;
    /// The entry's source; throws std::out_of_range naming the path when there is none.
    const SourcePtr& at(const CfgPath& path) const;
    /// Sets the source of `path`: a new path goes to the end, an existing one keeps its place.
    void set(const CfgPath& path, SourcePtr source);
    /// Removes the entry of `path`; whether there was one.
    bool erase(const CfgPath& path);
    /// The paths, in table order.
    std::vector<CfgPath> paths() const;
    void reserve(std::size_t n);

    /// Equal when both hold the same paths with equal sources, in the same order.
    friend bool operator==(const SourceTable& a, const SourceTable& b);

private:
    void compact();
    std::vector<std::optional<Entry>> slots_;  // removed entries leave an empty slot until compacted
    std::unordered_map<CfgPath, std::size_t, CfgPathHash> index_;
};

/// Whether two sources are equal (both null, or equal objects).
bool same_source(const SourcePtr& a, const SourcePtr& b);

}  // namespace core::config

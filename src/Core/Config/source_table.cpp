#include "Core/Config/source_table.hpp"

#include <stdexcept>

#include "Core/Config/config_path.hpp"

namespace core::config {

SourceTable::SourceTable(std::initializer_list<Entry> entries) {
    reserve(entries.size());
    for (const Entry& e : entries) set(e.first, e.second);
}

const SourcePtr* SourceTable::find(const CfgPath& path) const {
    const auto it = index_.find(path);
    return it == index_.end() ? nullptr : &slots_[it->second]->second;
}

const SourcePtr& SourceTable::at(const CfgPath& path) const {
    const SourcePtr* found = find(path);
    if (found == nullptr) throw std::out_of_range("no source entry for '" + format_path(path) + "'");
    return *found;
}

void SourceTable::set(const CfgPath& path, SourcePtr source) {
    const auto [it, inserted] = index_.try_emplace(path, slots_.size());
    if (inserted) {
        slots_.emplace_back(Entry{path, std::move(source)});
    } else {
        slots_[it->second]->second = std::move(source);
    }
}

bool SourceTable::erase(const CfgPath& path) {
    const auto it = index_.find(path);
    if (it == index_.end()) return false;
    slots_[it->second].reset();
    index_.erase(it);
    // Merges remove whole subtrees; keep the empty slots from outgrowing the entries.
    if (slots_.size() > 64 && slots_.size() > 2 * index_.size()) compact();
    return true;
}

void SourceTable::compact() {
    std::vector<std::optional<Entry>> kept;
    kept.reserve(index_.size());
    for (auto& slot : slots_) {
        if (!slot) continue;
        index_[slot->first] = kept.size();
        kept.push_back(std::move(slot));
    }
    slots_ = std::move(kept);
}

std::vector<CfgPath> SourceTable::paths() const {
    std::vector<CfgPath> out;
    out.reserve(size());
    for (const Entry& e : *this) out.push_back(e.first);
    return out;
}

void SourceTable::reserve(std::size_t n) {
    slots_.reserve(n);
    index_.reserve(n);
}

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

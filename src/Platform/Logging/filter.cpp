/*
 * Decides whether a record passes: a Filter matches a logger name and its dotted descendants, and
 * a Filterer runs its filters in order, copying the list under its mutex so the filters themselves
 * run without the lock.
 */
#include "Platform/Logging/filter.hpp"

#include <algorithm>

namespace platform::logging {

bool Filter::filter(LogRecord& record) {
    if (name_.empty() || record.name == name_) return true;
    // For name "a.b", "a.b.c" passes but "a.bc" fails, because the character after the prefix must
    // be a dot; the size check keeps that index in range.
    return record.name.size() > name_.size() && record.name.compare(0, name_.size(), name_) == 0 &&
           record.name[name_.size()] == '.';
}

void Filterer::addFilter(std::shared_ptr<Filter> filter) {
    const std::lock_guard lock(filters_mutex_);
    if (std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) filters_.push_back(std::move(filter));
}

void Filterer::removeFilter(const std::shared_ptr<Filter>& filter) {
    const std::lock_guard lock(filters_mutex_);
    std::erase(filters_, filter);
}

std::vector<std::shared_ptr<Filter>> Filterer::filters() const {
    const std::lock_guard lock(filters_mutex_);
    return filters_;
}

bool Filterer::filter(LogRecord& record) const {
    std::vector<std::shared_ptr<Filter>> snapshot;
    {
        const std::lock_guard lock(filters_mutex_);
        if (filters_.empty()) return true;
        // With the copy, a filter may call addFilter or removeFilter on this Filterer without
        // deadlocking on the non-recursive mutex.
        snapshot = filters_;
    }
    for (const auto& f : snapshot) {
        if (!f->filter(record)) return false;
    }
    return true;
}

}  // namespace platform::logging

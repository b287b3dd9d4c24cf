/*
 * Holds the walkers that work on a configuration's source table while a walk passes over a value.
 * SetConfigSource fills a new table from a lookup and wraps the root in a ConfigDict.
 * RemoveConfigSource keeps its own full path as keys are pushed and erases leaf entries.
 * GetSourceLocations keeps a stack of item marks from a YAML document: it pushes a level in enters
 * and pops it in process_dict or process_seq. CheckSource counts leaves and compares them with the
 * table. The processors that act once at the end test for the empty root path.
 */
#include "Core/Config/source_processors.hpp"

#include <cstdint>

#include <stdexcept>

#include "Core/Config/config_path.hpp"
#include "Core/Config/source_errors.hpp"

namespace core::config {

using platform::Mapping;
using platform::Value;

namespace {

// A value is either an object with its own mapping view or a plain mapping, and both give the
// entries here.
const Mapping& mapping_entries(const Value& mapping) {
    return mapping.is_object() ? *mapping.as_object()->mapping_view() : mapping.as_mapping();
}

// As with mappings, an object's sequence view and a plain list both give the items.
const std::vector<Value>& sequence_items(const Value& sequence) {
    return sequence.is_object() ? *sequence.as_object()->sequence_view() : sequence.items();
}

// Whether the walk of `root` visits a scalar at `path`.
bool is_scalar_path(const Value& root, const CfgPath& path) {
    // Follows the path from the root one item at a time; a key under a scalar, or any item under a
    // value that is neither mapping nor sequence, fails.
    const Value* node = &root;
    for (const Value& item : path) {
        if (is_walk_mapping(*node)) {
            node = mapping_entries(*node).find(item);
            if (node == nullptr) return false;
        } else if (node_type(*node) == NodeType::Sequence) {
            const std::vector<Value>& items = sequence_items(*node);
            // A non-integer, negative or too-large index fails; the sign is checked before the
            // cast, so a.d[1] on a one-item sequence gives false.
            if (!item.is_int() || item.as_int() < 0 || static_cast<std::uint64_t>(item.as_int()) >= items.size())
                return false;
            node = &items[static_cast<std::size_t>(item.as_int())];
        } else {
            return false;
        }
    }
    // A path that ends on a container, such as 'a', is not a scalar path, so its entry counts as
    // redundant.
    return is_scalar_node(*node);
}

}  // namespace

SourceLookup same_source_for_all(SourcePtr source) {
    // The source is moved into the lambda once and given back for every path.
    return [source = std::move(source)](const CfgPath&) { return source; };
}

SourceLookup lookup_in(const SourceTable& table) {
    // The table is captured by reference, so it must outlive the lookup.
    return [&table](const CfgPath& path) { return table.at(path); };
}

// --- SetConfigSource

SetConfigSource::SetConfigSource(SourceLookup lookup)
    : lookup_(std::move(lookup)), result_(std::make_shared<SourceTable>()) {}

Value SetConfigSource::process_scalar(const CfgPath& path, const Value& value) {
    // The lookup throws std::out_of_range for a path without a source, which ends the walk.
    result_->set(path, lookup_(path));
    return value;
}

Value SetConfigSource::process_dict(const CfgPath& path, const Value& input, std::vector<Item>) {
    // Only the root is rebuilt; nested containers are returned as they came, so they stay shared
    // with the input.
    if (!path.empty()) return input;
    // The new ConfigDict shares result_, the table filled while the leaves were visited.
    return Value(std::make_shared<ConfigDict>(mapping_entries(input), result_));
}

Value SetConfigSource::process_seq(const CfgPath&, const Value& input, std::vector<Value>) { return input; }

// --- RemoveConfigSource

RemoveConfigSource::RemoveConfigSource(SourceTable& table, CfgPath node_path)
    : table_(table), path_(std::move(node_path)) {}

// path_ starts at the node's own path, so each pushed key extends it to the leaf's full path in
// the table.
void RemoveConfigSource::push_path(const Value& key) { path_.push_back(key); }
void RemoveConfigSource::pop_path() { path_.pop_back(); }

Value RemoveConfigSource::process_scalar(const CfgPath&, const Value&) {
    // The entry is erased at path_, not at the walk's path, since the walk starts at the node
    // without knowing where it stands.
    table_.erase(path_);
    return Value();
}

// The walk's result is not used: nothing is rebuilt.
Value RemoveConfigSource::process_dict(const CfgPath&, const Value&, std::vector<Item>) { return Value(); }
Value RemoveConfigSource::process_seq(const CfgPath&, const Value&, std::vector<Value>) { return Value(); }

void remove_config_source(SourceTable& table, const CfgPath& path, const Value& node) {
    // An empty table has nothing to remove, so the walk is skipped.
    if (table.empty()) return;
    RemoveConfigSource remover(table, path);
    // For a scalar node no key is pushed, so path_ is the node's own path and that single entry is
    // erased.
    process_dict(remover, node);
}

// --- GetSourceLocations

GetSourceLocations::GetSourceLocations(const platform::yaml::Document& document,
                                       std::shared_ptr<const FileConfigSource> file, SourceTable& table)
    : document_(document), file_(std::move(file)), table_(table) {}

bool GetSourceLocations::enters(const CfgPath& path, const Value& container) {
    // Marks are found by the container object itself, so the value walked must be the document's
    // own value, not a rebuilt copy.
    const std::vector<platform::yaml::ItemMarks>* marks = document_.item_marks(container);
    if (marks == nullptr) throw std::logic_error("no source positions for '" + format_path(path) + "'");
    const std::size_t items =
        is_walk_mapping(container) ? mapping_entries(container).size() : sequence_items(container).size();
    // Every item needs exactly one mark, so that the counter kept by push_path indexes the marks.
    if (marks->size() != items)
        throw std::logic_error("source positions of '" + format_path(path) + "' do not match its items");
    // Each entered container starts counting at its first item.
    levels_.push_back(Level{marks, 0, 0});
    return true;
}

// The walk visits a container's items in order, each after its push_path.
void GetSourceLocations::push_path(const Value&) {
    Level& level = levels_.back();
    // For the third item, item becomes 2 and next becomes 3.
    level.item = level.next++;
}

Value GetSourceLocations::process_scalar(const CfgPath& path, const Value& value) {
    // A scalar root sits in no container and gets no entry.
    if (!levels_.empty()) {
        // The mark of the item's value, not of its key, gives the line and column that are stored.
        const platform::yaml::Mark place = (*levels_.back().marks)[levels_.back().item].value;
        table_.set_placed(path, file_, place.line, place.column);
    }
    return value;
}

Value GetSourceLocations::process_dict(const CfgPath&, const Value& input, std::vector<Item>) {
    // Leaving a container drops its level, so the parent's counter is current again.
    levels_.pop_back();
    return input;
}

Value GetSourceLocations::process_seq(const CfgPath&, const Value& input, std::vector<Value>) {
    levels_.pop_back();
    return input;
}

// --- CheckSource

CheckSource::CheckSource(const ConfigDict& config) : config_(config) {}

Value CheckSource::process_scalar(const CfgPath& path, const Value& value) {
    // The leaf count lets the root tell whether the table holds more entries than there are
    // leaves.
    ++scalars_;
    // An entry whose source is null still counts as present.
    if (!config_.source().contains(path)) missing_.push_back(path);
    return value;
}

Value CheckSource::process_dict(const CfgPath& path, const Value& input, std::vector<Item>) {
    if (!path.empty()) return input;
    // Missing entries are reported first; redundant ones are looked for only when none are
    // missing.
    if (!missing_.empty()) throw MissingConfigSourceError(missing_);
    // Every leaf has its own entry, so the table holds more entries exactly when some are redundant;
    // only then are they looked for, each by following its path.
    const SourceTable& table = config_.source();
    if (table.size() > scalars_) {
        const Value root = config_.as_value();
        std::vector<CfgPath> redundant;
        // Walking the table yields its own order, so redundant paths come out in table order.
        for (const auto& entry : table)
            if (!is_scalar_path(root, entry.first)) redundant.push_back(entry.first);
        // The count showed at least one extra entry, so the list passed here is not empty.
        throw RedundantConfigSourceError(redundant);
    }
    return input;
}

Value CheckSource::process_seq(const CfgPath&, const Value& input, std::vector<Value>) { return input; }

}  // namespace core::config

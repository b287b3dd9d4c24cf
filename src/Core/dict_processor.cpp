/*
 * Provides the default hooks of DictProcessor and the recursive walk behind process_dict. A local
 * Walk keeps the current path as a stack of keys and indexes and pushes one entry around the visit
 * of each item's value. It hands a container's processed items to process_seq or process_dict only
 * after all of its children are done, so results are built bottom-up. The defaults return scalars
 * as they are and rebuild containers in the input's type: tuples as tuples, and mapping- or
 * sequence-like objects through their own rebuild methods.
 */
#include "Core/dict_processor.hpp"

#include <functional>
#include <stdexcept>
#include <string>

namespace core {

using platform::Mapping;
using platform::Value;

// Seeding with the length and mixing each element with shifts of the running value makes order
// count, so ('a', 0) and (0, 'a') usually hash differently.
std::size_t CfgPathHash::operator()(const CfgPath& path) const {
    std::size_t h = path.size();
    for (const auto& v : path) h ^= v.hash() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

// The root's empty path becomes the empty tuple, shown as "()".
Value cfg_path_value(const CfgPath& path) { return Value(platform::Tuple{path}); }

bool is_walk_sequence(const Value& value) {
    return value.is_sequence() || (value.is_object() && value.as_object()->sequence_view() != nullptr);
}

bool is_walk_mapping(const Value& value) {
    return value.is_mapping() || (value.is_object() && value.as_object()->mapping_view() != nullptr);
}

void DictProcessor::push_path(const Value&) {}
void DictProcessor::pop_path() {}

Value DictProcessor::process_scalar(const CfgPath&, const Value& value) { return value; }

// For a mapping-like object the object rebuilds itself from the new mapping, so the result keeps
// the input's class.
Value DictProcessor::process_dict(const CfgPath&, const Value& input, std::vector<Item> items) {
    Mapping rebuilt(std::move(items));
    if (input.is_object()) return Value(input.as_object()->rebuild_mapping(std::move(rebuilt)));
    return Value(std::move(rebuilt));
}

// Tuples are tested first, then objects; plain lists and any other sequence become a List.
Value DictProcessor::process_seq(const CfgPath&, const Value& input, std::vector<Value> values) {
    if (input.is_tuple()) return Value(platform::Tuple{std::move(values)});
    if (input.is_object()) return Value(input.as_object()->rebuild_sequence(std::move(values)));
    return Value(platform::List(std::move(values)));
}

std::optional<DictProcessor::Item> DictProcessor::process_item(const CfgPath&, const Value& key, Value value) {
    return Item{key, std::move(value)};
}

std::optional<DictProcessor::Item> DictProcessor::process_seq_item(const CfgPath&, const Value& index, Value value) {
    return Item{index, std::move(value)};
}

std::optional<DictProcessor::Item> DictProcessor::process_dict_item(const CfgPath&, const Value& key, Value value) {
    return Item{key, std::move(value)};
}

bool DictProcessor::keeps_items() const { return true; }

bool DictProcessor::enters(const CfgPath&, const Value&) { return true; }

namespace {

// Holds the path stack of one walk; the current path is the top of the stack.
class Walk {
public:
    explicit Walk(DictProcessor& processor) : processor_(processor), keeps_items_(processor.keeps_items()) {}

    Value visit(const Value& x) {
        // Text goes to process_scalar before the sequence test, so it is never walked character by
        // character.
        if (x.is_text()) return processor_.process_scalar(path_, x);
        const bool sequence = is_walk_sequence(x);
        if (!sequence && !is_walk_mapping(x)) return processor_.process_scalar(path_, x);
        // Everything shown or logged is walked; a runaway structure must fail, not exhaust the stack.
        if (path_.size() >= MAX_WALK_DEPTH)
            throw std::length_error("cannot walk a structure nested deeper than " + std::to_string(MAX_WALK_DEPTH) +
                                    " levels");
        // A skipped container gets no process_dict or process_seq call; its own item hooks still
        // run in the parent.
        if (!processor_.enters(path_, x)) return x;
        return sequence ? visit_sequence(x) : visit_mapping(x);
    }

private:
    Value visit_sequence(const Value& seq) {
        // is_walk_sequence admitted this object only because its view is non-null.
        const std::vector<Value>& elements = seq.is_object() ? *seq.as_object()->sequence_view() : seq.items();
        std::vector<Value> kept;
        if (keeps_items_) kept.reserve(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            // Indexes are the input positions, so paths keep them even after earlier elements are
            // dropped.
            auto item = visit_item(Value(i), elements[i], false);
            // Without keeping, processed values are discarded and process_seq receives an empty
            // vector.
            if (item && keeps_items_) kept.push_back(std::move(item->second));
        }
        return processor_.process_seq(path_, seq, std::move(kept));
    }

    Value visit_mapping(const Value& map) {
        const Mapping& entries = map.is_object() ? *map.as_object()->mapping_view() : map.as_mapping();
        std::vector<DictProcessor::Item> kept;
        if (keeps_items_) kept.reserve(entries.size());
        for (const auto& [key, value] : entries) {
            auto item = visit_item(key, value, true);
            if (item && keeps_items_) kept.push_back(std::move(*item));
        }
        return processor_.process_dict(path_, map, std::move(kept));
    }

    // Order per item: path push, push_path, visit the value, process_item, then the sequence or
    // mapping hook only if the item was not dropped, and finally the pops in reverse.
    std::optional<DictProcessor::Item> visit_item(const Value& key, const Value& value, bool in_mapping) {
        path_.push_back(key);
        processor_.push_path(key);
        Value processed = visit(value);
        auto result = processor_.process_item(path_, key, std::move(processed));
        if (result) {
            // The second hook receives the key returned by process_item, which may differ from the
            // input key.
            result = in_mapping ? processor_.process_dict_item(path_, result->first, std::move(result->second))
                                : processor_.process_seq_item(path_, result->first, std::move(result->second));
        }
        processor_.pop_path();
        path_.pop_back();
        return result;
    }

    DictProcessor& processor_;
    // Read once at construction, so the answer is fixed for the whole walk.
    const bool keeps_items_;
    CfgPath path_;
};

}  // namespace

// Each call uses a fresh Walk with an empty path, so hooks for the root see ().
Value process_dict(DictProcessor& processor, const Value& value) { return Walk(processor).visit(value); }

}  // namespace core

#include "Core/json.hpp"

#include <istream>
#include <iterator>
#include <ostream>

#include "Core/class_name.hpp"

namespace core::json {

using platform::Mapping;
using platform::Value;

namespace {

[[noreturn]] Value not_serializable(const Value& v) {
    throw WriteError("Object of type " + class_name(v) + " is not JSON serializable");
}

}  // namespace

Value to_json_data(const Value& obj) {
    switch (obj.kind()) {
        case Value::Kind::Mapping: {
            Mapping m;
            for (const auto& [k, v] : obj.as_mapping()) m.set(to_json_data(k), to_json_data(v));
            return Value(std::move(m));
        }
        case Value::Kind::List:
        case Value::Kind::Tuple: {
            platform::List items;
            items.reserve(obj.items().size());
            for (const auto& v : obj.items()) items.push_back(to_json_data(v));
            return Value(std::move(items));
        }
        case Value::Kind::Path: return Value(platform::Path(obj.as_path()).make_preferred().string());
        case Value::Kind::DateTime: return Value(obj.as_date_time().iso());
        case Value::Kind::Object: {
            const auto& o = obj.as_object();
            if (const Mapping* view = o->mapping_view()) return to_json_data(Value(*view));
            if (const auto* items = o->sequence_view()) return to_json_data(Value(platform::List(*items)));
            return obj;
        }
        default: return obj;
    }
}

std::string dumps(const Value& obj, const DumpOptions& options) {
    platform::json::WriteOptions w;
    w.indent = options.indent;
    w.ensure_ascii = options.ensure_ascii;
    w.item_separator = options.item_separator;
    w.key_separator = options.key_separator;
    w.default_fn = options.default_fn ? options.default_fn : not_serializable;
    return platform::json::write(to_json_data(obj), w);
}

void dump(const Value& obj, std::ostream& out, const DumpOptions& options) { out << dumps(obj, options); }

Value loads(std::string_view text, const ParseOptions& options) { return platform::json::parse(text, options); }

Value load(std::istream& in, const ParseOptions& options) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return loads(text, options);
}

DecimalJsonEncoder::DecimalJsonEncoder(platform::json::WriteOptions options) : options_(std::move(options)) {
    if (!options_.default_fn) options_.default_fn = not_serializable;
}

std::string DecimalJsonEncoder::encode(const Value& obj) const { return platform::json::write(obj, options_); }

}  // namespace core::json

/*
 * Turns values into forms the JSON writer accepts and wraps the platform reader and writer.
 * convert walks a value recursively and returns nothing for a subtree that needs no change, so
 * callers keep the original. to_json_data applies it at the top, and dumps hands the result to
 * platform::json::write with the caller's options plus a fallback that throws a WriteError naming
 * the type. DecimalJsonEncoder writes without any conversion.
 */
#include "Core/json.hpp"

#include <filesystem>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "Core/class_name.hpp"
#include "Platform/Os/path_text.hpp"

namespace core::json {

using platform::Mapping;
using platform::Value;

namespace {

// It returns Value only to fit default_fn's signature; it always throws.
[[noreturn]] Value not_serializable(const Value& v) {
    throw WriteError("Object of type " + class_name(v) + " is not JSON serializable");
}

// Depth starts at 0 for the top value. Going past this limit throws a WriteError rather than
// recursing further.
constexpr std::size_t MAX_DEPTH = 1000;

// The converted value when there is one (moved out), otherwise a copy of the original.
Value converted_or(std::optional<Value>& converted, const Value& original) {
    // Moving out leaves the optional engaged but moved-from, so each optional is passed here at
    // most once.
    if (converted) return std::move(*converted);
    return original;
}

// The converted value, or nothing when `obj` needs no conversion at any depth: unchanged parts are
// shared with the input rather than copied, which keeps large manifests cheap to write.
std::optional<Value> convert(const Value& obj, std::size_t depth) {
    if (depth > MAX_DEPTH) throw WriteError("JSON nesting deeper than " + std::to_string(MAX_DEPTH) + " levels");
    switch (obj.kind()) {
        case Value::Kind::Mapping: {
            const Mapping& in = obj.as_mapping();
            std::optional<Mapping> out;
            // i counts the entries already seen, which are the unchanged ones as long as out is
            // empty.
            std::size_t i = 0;
            for (const auto& [k, v] : in) {
                auto ck = convert(k, depth + 1);
                auto cv = convert(v, depth + 1);
                // At the first entry that changes, the earlier unchanged entries are copied in,
                // which keeps the input order. With entries a, b and a Path c, at c (i = 2) out
                // receives a and b, then the converted pair.
                if ((ck || cv) && !out) {
                    out.emplace();
                    for (std::size_t j = 0; j < i; ++j) out->set(in.entries()[j].first, in.entries()[j].second);
                }
                // Keys are converted as well, e.g. a Path("k") key becomes the text "k".
                if (out) out->set(converted_or(ck, k), converted_or(cv, v));
                ++i;
            }
            if (!out) return std::nullopt;
            return Value(std::move(*out));
        }
        case Value::Kind::List:
        case Value::Kind::Tuple: {
            const auto& in = obj.items();
            std::optional<platform::List> out;
            for (std::size_t i = 0; i < in.size(); ++i) {
                auto c = convert(in[i], depth + 1);
                // The first i items are copied unchanged when the first changed item appears, as
                // with mappings.
                if (c && !out) out.emplace(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(i));
                if (out) out->push_back(converted_or(c, in[i]));
            }
            if (out) return Value(std::move(*out));
            // A tuple always becomes a list, even when no item changes.
            if (obj.is_tuple()) return Value(platform::List(in));
            return std::nullopt;
        }
        case Value::Kind::Path: return Value(platform::os::native_text(obj.as_path()));
        case Value::Kind::DateTime: return Value(obj.as_date_time().iso());
        case Value::Kind::Object: {
            const auto& o = obj.as_object();
            // A mapping-like object is converted at the same depth, since it stands for the same
            // level. When nothing inside changes, the plain mapping copy is returned, so the
            // object is always replaced.
            if (const Mapping* view = o->mapping_view()) {
                const Value m(*view);
                auto c = convert(m, depth);
                return converted_or(c, m);
            }
            if (const auto* items = o->sequence_view()) {
                const Value l = platform::List(*items);
                auto c = convert(l, depth);
                return converted_or(c, l);
            }
            // Other objects are left as they are; the writer's default_fn then decides about them.
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

}  // namespace

Value to_json_data(const Value& obj) {
    auto c = convert(obj, 0);
    return converted_or(c, obj);
}

std::string dumps(const Value& obj, const DumpOptions& options) {
    platform::json::WriteOptions w;
    w.indent = options.indent;
    w.ensure_ascii = options.ensure_ascii;
    w.item_separator = options.item_separator;
    w.key_separator = options.key_separator;
    // Without a caller's default_fn, any value the writer cannot handle throws a WriteError naming
    // its class.
    w.default_fn = options.default_fn ? options.default_fn : not_serializable;
    return platform::json::write(to_json_data(obj), w);
}

void dump(const Value& obj, std::ostream& out, const DumpOptions& options) { out << dumps(obj, options); }

Value loads(std::string_view text, const ParseOptions& options) { return platform::json::parse(text, options); }

Value load(std::istream& in, const ParseOptions& options) {
    // The whole stream is read into memory before parsing.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return loads(text, options);
}

DecimalJsonEncoder::DecimalJsonEncoder(platform::json::WriteOptions options) : options_(std::move(options)) {
    // Encoders built without a default_fn get the same failure message as dumps.
    if (!options_.default_fn) options_.default_fn = not_serializable;
}

std::string DecimalJsonEncoder::encode(const Value& obj) const { return platform::json::write(obj, options_); }

}  // namespace core::json

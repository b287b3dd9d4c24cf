/*
 * Writes a Value as JSON text using a recursive Writer that appends to one string. value
 * dispatches on the kind. array and object check the depth, write separators and optional
 * indentation, and recurse with depth + 1. A value with no JSON form is passed to default_fn, and
 * the result is written one level deeper; with no default_fn it raises WriteError. write_string is
 * also public; it escapes a text and checks its UTF-8 as it goes.
 */
#include "Platform/Json/json_writer.hpp"

#include <algorithm>
#include <cmath>

#include "Platform/Text/utf8.hpp"

namespace platform::json {

namespace {

constexpr char HEX[] = "0123456789abcdef";

void append_u16(std::string& out, unsigned unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(unit >> shift) & 0xF];
}

class Writer {
public:
    explicit Writer(const WriteOptions& options)
        : options_(options),
          item_sep_(options.item_separator ? *options.item_separator : (options.indent ? "," : ", ")),
          key_sep_(options.key_separator ? *options.key_separator : ": ") {}

    void value(const Value& v, std::size_t depth) {
        switch (v.kind()) {
            case Value::Kind::Null: out_ += "null"; return;
            case Value::Kind::Bool: out_ += v.as_bool() ? "true" : "false"; return;
            case Value::Kind::Int: out_ += std::to_string(v.as_int()); return;
            case Value::Kind::Decimal: out_ += v.as_decimal().text(); return;
            case Value::Kind::Float: out_ += float_json(v.as_float()); return;
            case Value::Kind::Text: write_string(out_, v.as_text(), options_.ensure_ascii); return;
            case Value::Kind::List:
            case Value::Kind::Tuple: array(v.items(), depth); return;
            case Value::Kind::Mapping: object(v.as_mapping(), depth); return;
            case Value::Kind::Object:
                // An object is written through its mapping view first, then its sequence view;
                // only when it has neither does it go to default_fn.
                if (const auto* m = v.as_object()->mapping_view()) return object(*m, depth);
                if (const auto* s = v.as_object()->sequence_view()) return array(*s, depth);
                break;
            default: break;
        }
        if (!options_.default_fn) throw WriteError("Object of type " + v.type_name() + " is not JSON serializable");
        // Counting each default_fn result as one more level means a function that keeps returning
        // values with no JSON form ends in WriteError instead of endless recursion.
        if (depth >= options_.max_depth) too_deep();
        value(options_.default_fn(v), depth + 1);
    }

    std::string take() { return std::move(out_); }

private:
    static std::string float_json(double d) {
        if (std::isnan(d)) return "NaN";
        if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
        return float_text(d);
    }

    [[noreturn]] void too_deep() const {
        throw WriteError("JSON nesting deeper than " + std::to_string(options_.max_depth) + " levels");
    }

    void newline(std::size_t depth) {
        if (!options_.indent) return;
        out_ += '\n';
        // A negative indent writes no blanks but still breaks lines.
        out_.append(depth * static_cast<std::size_t>(std::max(*options_.indent, 0)), ' ');
    }

    void array(const std::vector<Value>& items, std::size_t depth) {
        // Empty containers return before the depth check, so "[]" and "{}" are written at any
        // depth.
        if (items.empty()) {
            out_ += "[]";
            return;
        }
        // The top-level container is at depth 0, so max_depth 1000 allows 1000 nested non-empty
        // containers.
        if (depth >= options_.max_depth) too_deep();
        out_ += '[';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out_ += item_sep_;
            // Each element gets a line break before it, and the closing bracket gets one at the
            // parent's depth.
            newline(depth + 1);
            value(items[i], depth + 1);
        }
        newline(depth);
        out_ += ']';
    }

    void object(const Mapping& m, std::size_t depth) {
        if (m.empty()) {
            out_ += "{}";
            return;
        }
        if (depth >= options_.max_depth) too_deep();
        out_ += '{';
        bool first = true;
        for (const auto& [k, v] : m) {
            if (!first) out_ += item_sep_;
            first = false;
            newline(depth + 1);
            key(k);
            out_ += key_sep_;
            value(v, depth + 1);
        }
        newline(depth);
        out_ += '}';
    }

    void key(const Value& k) {
        switch (k.kind()) {
            case Value::Kind::Text: write_string(out_, k.as_text(), options_.ensure_ascii); return;
            // Numbers and literals are quoted: key 1 becomes "1" and a NaN key becomes "NaN".
            case Value::Kind::Int: out_ += '"' + std::to_string(k.as_int()) + '"'; return;
            case Value::Kind::Float: out_ += '"' + float_json(k.as_float()) + '"'; return;
            case Value::Kind::Bool: out_ += k.as_bool() ? "\"true\"" : "\"false\""; return;
            case Value::Kind::Null: out_ += "\"null\""; return;
            // Any other kind, including Decimal, List and Mapping, is rejected.
            default: throw WriteError("keys must be str, int, float, bool or None, not " + k.type_name());
        }
    }

    const WriteOptions& options_;
    const std::string item_sep_;
    const std::string key_sep_;
    std::string out_;
};

}  // namespace

void write_string(std::string& out, std::string_view text, bool ensure_ascii) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy runs of characters that need no escape in one append.
        std::size_t run = i;
        // The run holds only printable ASCII other than '"' and '\\'. DEL ends the run because it
        // is 0x7F, so the code below decides whether to escape it.
        while (run < text.size()) {
            const auto r = static_cast<unsigned char>(text[run]);
            if (r < 0x20 || r >= 0x7F || r == '"' || r == '\\') break;
            ++run;
        }
        if (run > i) {
            out.append(text.substr(i, run - i));
            i = run;
            continue;
        }
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    if (u < 0x20 || (ensure_ascii && u == 0x7F))
                        append_u16(out, u);
                    else
                        out += c;
            }
            ++i;
            continue;
        }
        // A byte at 0x80 or above starts a multi-byte character, which is decoded whole; an
        // invalid one raises WriteError with its byte index.
        const platform::text::Utf8Step step = platform::text::next_utf8_step(text.substr(i));
        if (!step.valid()) throw WriteError("invalid UTF-8 byte at index " + std::to_string(i) + " of a text");
        const char32_t cp = step.code_point;
        const std::size_t len = step.length;
        if (!ensure_ascii) {
            out.append(text.substr(i, len));
        } else if (cp < 0x10000) {
            append_u16(out, static_cast<unsigned>(cp));
        } else {
            // Example: U+1F600 gives v = 0xF600, which yields high unit 0xD83D and low unit
            // 0xDE00.
            const char32_t v = cp - 0x10000;
            append_u16(out, static_cast<unsigned>(0xD800 + (v >> 10)));
            append_u16(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        }
        i += len;
    }
    out += '"';
}

std::string write(const Value& value, const WriteOptions& options) {
    Writer w(options);
    w.value(value, 0);
    return w.take();
}

}  // namespace platform::json

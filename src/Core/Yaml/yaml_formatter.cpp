/*
 * Turns a platform Value into YAML text. YamlFormatter::dumps builds a fresh Emitter for each
 * call. document() picks block style for a non-empty mapping or sequence when the indentation is
 * above 0, and flow style otherwise, and all output goes into the emitter's one buffer. classify()
 * turns each value into a Container view, so plain mappings, sequences and objects with mapping or
 * sequence views share one path, and scalars go through scalar(), which uses the quoting functions
 * of yaml_scalar. Every container level is counted against a depth limit, and values with no form
 * throw RepresentError.
 */
#include "Core/Yaml/yaml_formatter.hpp"

#include <cmath>

#include "Core/App/confidential.hpp"
#include "Core/Yaml/commented.hpp"
#include "Core/Yaml/yaml_scalar.hpp"
#include "Core/class_name.hpp"

namespace core::yaml {

using platform::Mapping;
using platform::Value;

namespace {

// Number of container levels allowed; a level at depth 1000 already throws.
constexpr std::size_t MAX_DEPTH = 1000;
// A flow collection wraps before an item once the current line is longer than this many columns.
constexpr std::size_t BEST_WIDTH = 80;
// Items on a wrapped flow line start this many columns right of the enclosing flow node's indent.
constexpr std::size_t FLOW_INDENT = 2;

// A container as the writer sees it, with its comments when it has any.
struct Container {
    const Mapping* mapping = nullptr;
    const std::vector<Value>* sequence = nullptr;
    const CommentedMap* commented_map = nullptr;
    const CommentedSeq* commented_seq = nullptr;

    // Scalars, and objects with neither a mapping nor a sequence view, are not containers.
    bool is_container() const { return mapping != nullptr || sequence != nullptr; }
    // Precondition: is_container(), since a null mapping means sequence is dereferenced.
    bool empty() const { return mapping ? mapping->empty() : sequence->empty(); }
};

// For an object, a non-null mapping_view wins over sequence_view. The dynamic casts pick up
// end-of-line comments when the object is a CommentedMap or CommentedSeq. Any other kind leaves
// all four pointers null.
Container classify(const Value& v) {
    Container c;
    if (v.is_mapping()) {
        c.mapping = &v.as_mapping();
    } else if (v.is_sequence()) {
        c.sequence = &v.items();
    } else if (v.is_object()) {
        const auto& o = v.as_object();
        c.mapping = o->mapping_view();
        c.sequence = c.mapping ? nullptr : o->sequence_view();
        c.commented_map = dynamic_cast<const CommentedMap*>(o.get());
        c.commented_seq = dynamic_cast<const CommentedSeq*>(o.get());
    }
    return c;
}

// The message is shown and logged, so a secret's debug form must not appear in it.
[[noreturn]] void cannot_represent(const Value& v) {
    throw RepresentError("Cannot represent " + class_name(v) + " object: " + core::app::hide_confidential(v).repr());
}

// NaN and the infinities get YAML's spellings. Other values take platform::float_text, and when
// that text has an exponent but no point, ".0" goes in front of the 'e'.
std::string float_yaml(double d) {
    if (std::isnan(d)) return ".nan";
    if (std::isinf(d)) return d < 0 ? "-.inf" : ".inf";
    std::string s = platform::float_text(d);
    // "1e+20" would read back as a text under YAML 1.1; "1.0e+20" reads as a float under both.
    const auto e = s.find('e');
    if (e != std::string::npos && s.find('.') == std::string::npos) s.insert(e, ".0");
    return s;
}

class Emitter {
public:
    // The constructor has already rejected negative indentations, so the cast cannot wrap.
    explicit Emitter(const YamlFormatter& f) : f_(f), n_(static_cast<std::size_t>(f.indent())) {}

    // Block documents already end with their last entry's line break; only the flow path adds one.
    // A top-level scalar or empty container is written in flow form even when the indentation is
    // above 0, e.g. an empty mapping gives "{}\n".
    std::string document(const Value& v) {
        const Container c = classify(v);
        if (n_ == 0 || !c.is_container() || c.empty()) {
            flow_node(v, 0, 0);
        } else if (c.mapping) {
            block_mapping(c, 0, 0);
            // Moving out_ empties the buffer, so an Emitter serves one document only.
            return std::move(out_);
        } else {
            block_sequence(c, 0, 0);
            return std::move(out_);
        }
        out_ += '\n';
        return std::move(out_);
    }

private:
    // Null, bools, numbers and date-times ignore the quoting settings. Only texts, paths and
    // decimals (taken through str()) are quoted or left plain, keys by quote_keys and values by
    // quote_values. `flow` makes characters that end a flow item force quotes.
    std::string scalar(const Value& v, bool is_key, bool flow) const {
        switch (v.kind()) {
            case Value::Kind::Null: return "null";
            case Value::Kind::Bool: return v.as_bool() ? "true" : "false";
            case Value::Kind::Int: return std::to_string(v.as_int());
            case Value::Kind::Float: return float_yaml(v.as_float());
            case Value::Kind::DateTime: return v.as_date_time().iso();
            case Value::Kind::Text:
            case Value::Kind::Path:
            case Value::Kind::Decimal: {
                const std::string text = v.str();
                const bool quote = is_key ? f_.quote_keys() : f_.quote_values();
                auto written = quote ? quoted_style(text) : default_style(text, flow);
                // Both quoting functions give nullopt for text that is not valid UTF-8.
                if (!written) cannot_represent(v);
                return *written;
            }
            // Any other kind, such as an object with neither view, has no YAML form.
            default: cannot_represent(v);
        }
    }

    // One blank goes in front unless the comment starts with a line break, so a stored " # by
    // default" ends up two blanks after the value.
    void write_comment(const std::string* comment) {
        if (comment == nullptr) return;
        if (comment->empty() || comment->front() != '\n') out_ += ' ';
        out_ += *comment;
    }

    void line_start(std::size_t column) { out_.append(column, ' '); }

    // Depth is 0 at the document and rises by one per nested container.
    static void check_depth(std::size_t depth) {
        if (depth >= MAX_DEPTH) throw RepresentError("Cannot represent nesting deeper than 1000 levels");
    }

    // Block style: keys at `column`.
    void block_mapping(const Container& c, std::size_t column, std::size_t depth) {
        check_depth(depth);
        // Entries are written in the mapping's own order; a key that is a mapping or sequence has
        // no block form and throws.
        for (const auto& [key, value] : *c.mapping) {
            const Container child = classify(key);
            if (child.is_container()) cannot_represent(key);
            line_start(column);
            out_ += scalar(key, true, false);
            out_ += ':';
            // The comment goes on the "key:" line even when the value continues on the following
            // lines.
            const std::string* comment = c.commented_map ? c.commented_map->eol_comment(key) : nullptr;
            block_value(classify(value), value, column, comment, depth);
        }
    }

    // Block style: dashes `n` columns right of `parent`, item text 2 further.
    void block_sequence(const Container& c, std::size_t parent, std::size_t depth) {
        check_depth(depth);
        const auto& items = *c.sequence;
        // Example with n = 4 and parent 0: dashes at column 4, a nested mapping's keys at 6, and a
        // nested sequence's dashes at 6 + 4 = 10.
        for (std::size_t i = 0; i < items.size(); ++i) {
            line_start(parent + n_);
            out_ += '-';
            const std::string* comment = c.commented_seq ? c.commented_seq->eol_comment(i) : nullptr;
            const Container child = classify(items[i]);
            // Empty containers stay on the dash line as "[]" or "{}".
            if (child.is_container() && !child.empty()) {
                write_comment(comment);
                out_ += '\n';
                if (child.mapping)
                    block_mapping(child, parent + n_ + 2, depth + 1);
                else
                    block_sequence(child, parent + n_ + 2, depth + 1);
            } else {
                out_ += ' ';
                flow_node(items[i], parent + n_ + 2, depth + 1);
                write_comment(comment);
                out_ += '\n';
            }
        }
    }

    // The rest of a "key:" line in block style, and the value's own lines.
    void block_value(const Container& c, const Value& value, std::size_t column, const std::string* comment,
                     std::size_t depth) {
        // A nested mapping is indented n past the key. A nested sequence gets the key's column as
        // its parent, which also puts its dashes n to the right.
        if (c.is_container() && !c.empty()) {
            write_comment(comment);
            out_ += '\n';
            if (c.mapping)
                block_mapping(c, column + n_, depth + 1);
            else
                block_sequence(c, column, depth + 1);
            return;
        }
        out_ += ' ';
        // column + n_ is only the left edge for a wrapped flow value; with n above 0 only scalars
        // and empty containers reach this line.
        flow_node(value, column + n_, depth + 1);
        write_comment(comment);
        out_ += '\n';
    }

    // Counts bytes since the last line break; before any break, the whole buffer is the first
    // line.
    std::size_t column() const {
        const auto nl = out_.rfind('\n');
        return nl == std::string::npos ? out_.size() : out_.size() - nl - 1;
    }

    // Before an item of a flow collection: wrap when the line is already past the width.
    void flow_item_start(bool first, std::size_t indent) {
        // The comma stays at the end of the previous line and the width test comes after it, so a
        // line breaks only once it has already passed BEST_WIDTH.
        if (!first) out_ += ',';
        if (column() > BEST_WIDTH) {
            out_ += '\n';
            line_start(indent);
        } else if (!first) {
            out_ += ' ';
        }
    }

    // `indent` is used only as the left edge of wrapped lines; each flow level adds FLOW_INDENT.
    // Scalars are quoted for flow context only when the whole document is in flow style.
    void flow_node(const Value& v, std::size_t indent, std::size_t depth) {
        const Container c = classify(v);
        if (!c.is_container()) {
            out_ += scalar(v, false, n_ == 0);
            return;
        }
        check_depth(depth);
        const std::size_t inner = indent + FLOW_INDENT;
        if (c.mapping) {
            out_ += '{';
            bool first = true;
            for (const auto& [key, value] : *c.mapping) {
                // As in block style, a key that is a container has no form here.
                if (classify(key).is_container()) cannot_represent(key);
                flow_item_start(first, inner);
                first = false;
                out_ += scalar(key, true, true);
                out_ += ": ";
                flow_node(value, inner, depth + 1);
            }
            out_ += '}';
        } else {
            out_ += '[';
            bool first = true;
            for (const auto& item : *c.sequence) {
                flow_item_start(first, inner);
                first = false;
                flow_node(item, inner, depth + 1);
            }
            out_ += ']';
        }
    }

    const YamlFormatter& f_;
    const std::size_t n_;
    std::string out_;
};

}  // namespace

// An unset indent becomes 4 before the sign check.
YamlFormatter::YamlFormatter(std::optional<int> indent, bool quote_keys, bool quote_values)
    : indent_(indent.value_or(4)), quote_keys_(quote_keys), quote_values_(quote_values) {
    if (indent_ < 0) throw std::invalid_argument("YAML indentation must not be negative");
}

// A fresh Emitter and buffer for each call lets one formatter be reused.
std::string YamlFormatter::dumps(const Value& obj) const { return Emitter(*this).document(obj); }

YamlFormatter yaml_formatter(std::optional<int> indent, bool quote_keys, bool quote_values) {
    return YamlFormatter(indent, quote_keys, quote_values);
}

std::string dump_with_yaml_formatter(const Value& obj, std::optional<int> indent, bool quote_keys, bool quote_values) {
    std::string text = yaml_formatter(indent, quote_keys, quote_values).dumps(obj);
    // If no non-white character is found, the whole text is erased.
    const auto end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

}  // namespace core::yaml

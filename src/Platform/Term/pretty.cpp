/*
 * Builds a repr-style rendering of a Value that spreads containers over lines when too wide. flat
 * turns a value into one line of kind-tagged tokens. Printer::emit tries that one-line form at its
 * indent with a prefix (a mapping key) and a suffix (a comma); if it does not fit and the value is
 * a non-empty container, it writes the opening bracket line, emits each child one level deeper,
 * and writes the closing bracket line. pretty_repr joins the token texts of the lines, and
 * pretty_spans maps each token kind to a theme "repr.*" style over a base.
 */
#include "Platform/Term/pretty.hpp"

#include <string_view>

#include "Platform/Text/display_width.hpp"

namespace platform::term {

namespace {

// The kind picks the highlight style; Plain tokens (separators, indentation, other values) get
// none.
enum class Kind { Plain, Str, Number, True, False, None, Brace };

struct Token {
    Kind kind;
    std::string text;
};

using Tokens = std::vector<Token>;

// Widths are measured with display_width rather than in bytes.
std::size_t cells(std::string_view s) { return platform::text::display_width(s); }

std::size_t cells(const Tokens& t) {
    std::size_t n = 0;
    for (const auto& tok : t) n += cells(tok.text);
    return n;
}

bool is_container(const Value& v) { return v.is_list() || v.is_tuple() || v.is_mapping(); }

std::size_t container_size(const Value& v) {
    if (v.is_mapping()) return v.as_mapping().size();
    return v.items().size();
}

// Anything not a list or tuple gets mapping braces; callers pass only containers.
const char* open_of(const Value& v) { return v.is_list() ? "[" : v.is_tuple() ? "(" : "{"; }
const char* close_of(const Value& v) { return v.is_list() ? "]" : v.is_tuple() ? ")" : "}"; }

void flat(const Value& v, Tokens& out) {
    switch (v.kind()) {
        case Value::Kind::Null: out.push_back({Kind::None, "None"}); return;
        case Value::Kind::Bool: out.push_back({v.as_bool() ? Kind::True : Kind::False, v.repr()}); return;
        case Value::Kind::Int:
        case Value::Kind::Float: out.push_back({Kind::Number, v.repr()}); return;
        case Value::Kind::Text: out.push_back({Kind::Str, v.repr()}); return;
        case Value::Kind::List:
        case Value::Kind::Tuple:
        case Value::Kind::Mapping: {
            out.push_back({Kind::Brace, open_of(v)});
            if (v.is_mapping()) {
                bool first = true;
                for (const auto& [k, val] : v.as_mapping()) {
                    // ", " goes before every pair but the first.
                    if (!first) out.push_back({Kind::Plain, ", "});
                    first = false;
                    flat(k, out);
                    out.push_back({Kind::Plain, ": "});
                    flat(val, out);
                }
            } else {
                const auto& items = v.items();
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (i) out.push_back({Kind::Plain, ", "});
                    flat(items[i], out);
                }
                // A one-item tuple gets a trailing comma, as in ('only',).
                if (v.is_tuple() && items.size() == 1) out.push_back({Kind::Plain, ","});
            }
            out.push_back({Kind::Brace, close_of(v)});
            return;
        }
        default: out.push_back({Kind::Plain, v.repr()}); return;
    }
}

class Printer {
public:
    explicit Printer(const PrettyOptions& o) : opt_(o) {}

    std::vector<Tokens> print(const Value& v) {
        // Level 0 has no prefix or suffix; lines_ is moved out, so a Printer prints once.
        emit(v, {}, "", 0);
        return std::move(lines_);
    }

private:
    void emit(const Value& v, Tokens prefix, const std::string& suffix, std::size_t level) {
        Tokens one;
        flat(v, one);
        const std::size_t indent = level * opt_.indent_size;
        // Example: at width 20 with indent 2, "  'inner': " plus the one-line inner mapping is far
        // over 20, so the mapping spreads.
        const bool fits = indent + cells(prefix) + cells(one) + cells(suffix) <= opt_.width;
        Tokens line{{Kind::Plain, std::string(indent, ' ')}};
        line.insert(line.end(), prefix.begin(), prefix.end());
        // Scalars and empty containers are written whole even when too wide, so a long text can
        // exceed the width.
        if (fits || !is_container(v) || container_size(v) == 0) {
            line.insert(line.end(), one.begin(), one.end());
            line.push_back({Kind::Plain, suffix});
            lines_.push_back(std::move(line));
            return;
        }
        // The opening bracket stays on the prefix line, giving "'inner': {".
        line.push_back({Kind::Brace, open_of(v)});
        lines_.push_back(std::move(line));
        if (v.is_mapping()) {
            const auto& m = v.as_mapping();
            std::size_t i = 0;
            for (const auto& [k, val] : m) {
                Tokens key;
                flat(k, key);
                key.push_back({Kind::Plain, ": "});
                // i is incremented before the comparison, so with three pairs the first two get
                // "," and the last none.
                emit(val, std::move(key), ++i < m.size() ? "," : "", level + 1);
            }
        } else {
            const auto& items = v.items();
            // The lone item of a spread tuple keeps its comma, giving "(\n    'abcdef',\n)".
            const bool lone_tuple_item = v.is_tuple() && items.size() == 1;
            for (std::size_t i = 0; i < items.size(); ++i)
                emit(items[i], {}, (i + 1 < items.size() || lone_tuple_item) ? "," : "", level + 1);
        }
        // The closing bracket returns to this container's indent and carries the suffix its parent
        // passed, e.g. "  },".
        lines_.push_back({{Kind::Plain, std::string(indent, ' ')}, {Kind::Brace, close_of(v)}, {Kind::Plain, suffix}});
    }

    PrettyOptions opt_;
    std::vector<Tokens> lines_;
};

const char* style_name(Kind k) {
    switch (k) {
        case Kind::Str: return "repr.str";
        case Kind::Number: return "repr.number";
        case Kind::True: return "repr.bool_true";
        case Kind::False: return "repr.bool_false";
        case Kind::None: return "repr.none";
        case Kind::Brace: return "repr.brace";
        case Kind::Plain: break;
    }
    // Plain tokens map to no style name, so no theme lookup happens for them.
    return nullptr;
}

}  // namespace

std::string pretty_repr(const Value& value, const PrettyOptions& options) {
    std::string out;
    bool first = true;
    for (const auto& line : Printer(options).print(value)) {
        // Lines are joined with "\n" and no newline ends the text.
        if (!first) out += '\n';
        first = false;
        for (const auto& tok : line) out += tok.text;
    }
    return out;
}

std::vector<Span> pretty_spans(const Value& value, const PrettyOptions& options, const Theme& theme, bool highlight,
                               const Style& base) {
    std::vector<Span> spans;
    auto add = [&](std::string_view text, const Style& style) {
        // Empty texts such as the level-0 indent or an empty suffix are dropped, and runs of equal
        // style merge.
        if (text.empty()) return;
        if (!spans.empty() && spans.back().style == style)
            spans.back().text += text;
        else
            spans.push_back({std::string(text), style});
    };
    bool first = true;
    for (const auto& line : Printer(options).print(value)) {
        // The newline gets the base style, so it usually merges into a neighbouring unhighlighted
        // run.
        if (!first) add("\n", base);
        first = false;
        for (const auto& tok : line) {
            Style style = base;
            if (highlight) {
                if (const char* name = style_name(tok.kind)) {
                    // A style name the theme lacks leaves the token in the base style; a found one
                    // combines over the base.
                    if (const Style* s = theme.find(name)) style = base.combined(*s);
                }
            }
            add(tok.text, style);
        }
    }
    return spans;
}

}  // namespace platform::term

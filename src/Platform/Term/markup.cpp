/*
 * Turns bracket markup into styled runs of text and those runs into terminal text. Parser scans
 * the input once, buffering literal text in text_; at each "[" try_tag asks classify (and through
 * it classify_open) whether the bracketed content is a tag, trying "link=", then a theme name,
 * then a style definition. Open tags are pushed on a stack and close tags remove an entry, and
 * flush runs before every such change so that buffered text takes the style in force until then,
 * built from base plus every open tag. render_spans then wraps each styled run, line by line, in
 * SGR and OSC 8 sequences, and escape_markup produces text that the parser reads back literally.
 */
#include "Platform/Term/markup.hpp"

#include <cstddef>
#include <optional>

#include "Platform/Text/sgr.hpp"

namespace platform::term {

namespace {

// CloseLast is "[/]" and removes the top of the stack; Close names the tag it removes.
enum class TagKind { Open, CloseLast, Close };

struct Tag {
    TagKind kind;
    std::string name;  // normalised text of an open tag, or of the tag a close names
    // Only an Open tag carries a style; close tags leave it empty.
    Style style;
};

// Strips only spaces and tabs, so other whitespace counts as content.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Words separated by single spaces, so "[b  red]" is closed by "[/b red]".
std::string normalise(std::string_view s) {
    std::string out;
    bool space = false;
    for (char c : trim(s)) {
        if (c == ' ' || c == '\t') {
            space = true;
            continue;
        }
        // After trim no space run can lead, and a trailing run is never written because no
        // character follows it; e.g. "b \t red" gives "b red".
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// The position is the byte index of the "[" that starts the tag, so "x[/]" reports position 1.
std::string position_text(std::size_t pos) { return "at position " + std::to_string(pos); }

// An opening tag's meaning, or nothing when the content is not markup.
std::optional<Tag> classify_open(std::string_view content, const Theme& theme, std::size_t pos) {
    const std::string_view t = trim(content);
    if (t.empty()) return std::nullopt;
    // Links are checked first; "[link]" without "=" falls through to the theme and style lookups,
    // which reject it, so it stays literal.
    if (t.starts_with("link=")) {
        const std::string_view target = trim(t.substr(5));
        // An empty or all-blank target throws instead of leaving the bracket literal.
        if (target.empty())
            throw MarkupError("link tag '[" + std::string(content) + "]' " + position_text(pos) + " has no target");
        // Every link is named "link", so "[/link]" closes the most recent link whatever its
        // target.
        Tag tag{TagKind::Open, "link", {}};
        tag.style.link = std::string(target);
        return tag;
    }
    // Spacing variants normalise to one name, so "[b  red]" finds the same theme entry as "[b
    // red]" and its stack name matches a closing "[/b red]". A theme name wins over a style
    // definition spelled the same way.
    const std::string name = normalise(t);
    if (const Style* s = theme.find(name)) return Tag{TagKind::Open, name, *s};
    if (auto s = try_parse_style(name)) return Tag{TagKind::Open, name, *s};
    return std::nullopt;
}

std::optional<Tag> classify(std::string_view content, const Theme& theme, std::size_t pos) {
    if (!content.starts_with('/')) return classify_open(content, theme, pos);
    const std::string_view rest = trim(content.substr(1));
    // "[/]" and "[/  ]" both close the most recent tag.
    if (rest.empty()) return Tag{TagKind::CloseLast, {}, {}};
    // Tested before classify_open, because "link" alone is not an opening tag.
    if (rest == "link") return Tag{TagKind::Close, "link", {}};
    if (rest.starts_with("link=")) return std::nullopt;
    // A closing tag is markup only when its content would be a valid opening tag; the name it
    // carries is the normalised form, matching what the opening tag pushed.
    const auto open = classify_open(rest, theme, pos);
    if (!open) return std::nullopt;
    return Tag{TagKind::Close, open->name, {}};
}

// A stack entry: the name matched by closing tags and the style combined into the current style.
struct OpenTag {
    std::string name;
    Style style;
};

class Parser {
public:
    Parser(std::string_view markup, const Theme& theme, const Style& base)
        : markup_(markup), theme_(theme), base_(base) {}

    // Each loop pass consumes a backslash run, a "[", or plain text up to the next "[" or
    // backslash.
    std::vector<Span> run() {
        const std::size_t n = markup_.size();
        std::size_t i = 0;
        while (i < n) {
            const char c = markup_[i];
            if (c == '\\') {
                std::size_t j = i;
                while (j < n && markup_[j] == '\\') ++j;
                const std::size_t run = j - i;
                // Worked example: three backslashes then "[" give run 3, one literal backslash,
                // and, the run being odd, a literal "["; two backslashes give one backslash and
                // the bracket may still start a tag.
                if (j < n && markup_[j] == '[') {
                    text_.append(run / 2, '\\');
                    if (run % 2 == 1) {
                        text_ += '[';
                        i = j + 1;
                    } else {
                        i = j;  // the bracket may still open a tag
                        if (!try_tag(i)) {
                            text_ += '[';
                            ++i;
                        }
                    }
                } else {
                    // A run not followed by "[" is copied whole, so "C:\dir" stays as written.
                    text_.append(run, '\\');
                    i = j;
                }
            } else if (c == '[') {
                if (!try_tag(i)) {
                    text_ += '[';
                    ++i;
                }
            } else {
                std::size_t j = markup_.find_first_of("[\\", i);
                if (j == std::string_view::npos) j = n;
                text_.append(markup_, i, j - i);
                i = j;
            }
        }
        // Text after the last tag still gets the styles of tags left open, which closes them at
        // the end.
        flush();
        // spans_ is moved out, so a Parser gives its result once.
        return std::move(spans_);
    }

private:
    // Handles a tag at `i` (a "["); advances `i` past it and returns true when it is markup.
    bool try_tag(std::size_t& i) {
        // The tag ends at the first "]" after the "[".
        const std::size_t close = markup_.find(']', i + 1);
        if (close == std::string_view::npos) return false;
        const std::size_t nested = markup_.find('[', i + 1);
        // With another "[" before that "]" this bracket is literal and the inner one is tried on a
        // later pass; when there is none, nested is npos and never below close.
        if (nested < close) return false;
        const std::string_view content = markup_.substr(i + 1, close - i - 1);
        const auto tag = classify(content, theme_, i);
        if (!tag) return false;
        // Buffered text is written out before the stack changes, so it keeps the style that was in
        // force before this tag.
        flush();
        // Only used for error messages, reproducing the tag exactly as typed.
        const std::string written = "[" + std::string(content) + "]";
        switch (tag->kind) {
            case TagKind::Open: stack_.push_back({tag->name, tag->style}); break;
            case TagKind::CloseLast:
                if (stack_.empty())
                    throw MarkupError("closing tag '" + written + "' " + position_text(i) + " has nothing to close");
                stack_.pop_back();
                break;
            case TagKind::Close: {
                std::size_t k = stack_.size();
                while (k > 0 && stack_[k - 1].name != tag->name) --k;
                if (k == 0)
                    throw MarkupError("closing tag '" + written + "' " + position_text(i) +
                                      " doesn't match any open tag");
                stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(k - 1));
                break;
            }
        }
        i = close + 1;
        return true;
    }

    // Recomputed at each flush: base first, then open tags in the order they were opened, so later
    // tags combine over earlier ones.
    Style current() const {
        Style s = base_;
        for (const auto& t : stack_) s = s.combined(t.style);
        return s;
    }

    void flush() {
        // Empty text writes no run, which is why "[b][/b]" leaves nothing behind.
        if (text_.empty()) return;
        Style s = current();
        if (!spans_.empty() && spans_.back().style == s)
            spans_.back().text += text_;
        else
            spans_.push_back({std::move(text_), std::move(s)});
        // A moved-from string is valid but unspecified; clearing it makes the buffer empty again
        // for the next text.
        text_.clear();
    }

    std::string_view markup_;
    const Theme& theme_;
    Style base_;
    std::vector<OpenTag> stack_;
    std::vector<Span> spans_;
    std::string text_;
};

void append_piece(std::string& out, std::string_view piece, const std::string& params, const std::string& link) {
    // The link sequences enclose the SGR-styled text, not the other way round.
    if (!link.empty()) out += text::hyperlink_start(link);
    out += params.empty() ? std::string(piece) : text::sgr_styled(params, piece);
    if (!link.empty()) out += text::HYPERLINK_END;
}

}  // namespace

std::vector<Span> parse_markup(std::string_view markup, const Theme& theme, const Style& base) {
    return Parser(markup, theme, base).run();
}

std::string render_spans(const std::vector<Span>& spans, bool color) {
    std::string out;
    for (const auto& span : spans) {
        // Without colour only the text is written; styles and link targets are dropped.
        if (!color) {
            out += span.text;
            continue;
        }
        const std::string params = span.style.sgr_params();
        const std::string& link = span.style.link;
        if (params.empty() && link.empty()) {
            out += span.text;
            continue;
        }
        std::string_view rest = span.text;
        // Each line piece is wrapped separately and the newline is written bare, so "a\nb" gives
        // styled "a", "\n", styled "b"; empty pieces such as those between consecutive newlines
        // write nothing.
        while (true) {
            const std::size_t nl = rest.find('\n');
            const std::string_view piece = rest.substr(0, nl);
            if (!piece.empty()) append_piece(out, piece, params, link);
            if (nl == std::string_view::npos) break;
            out += '\n';
            rest.remove_prefix(nl + 1);
        }
    }
    return out;
}

Style resolve_style(std::string_view name_or_definition, const Theme& theme) {
    // The normalised name is looked up in the theme first; otherwise parse_style decides, and per
    // the header an unknown definition throws MarkupError.
    if (const Style* s = theme.find(normalise(name_or_definition))) return *s;
    return parse_style(name_or_definition);
}

std::string render_markup(std::string_view markup, const Theme& theme, bool color, std::string_view base_style) {
    // An empty base_style gives the null style without any lookup.
    const Style base = base_style.empty() ? Style{} : resolve_style(base_style, theme);
    return render_spans(parse_markup(markup, theme, base), color);
}

std::string escape_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    // Counts the backslashes just copied, reset by any other character.
    std::size_t backslashes = 0;
    for (char c : text) {
        if (c == '[') {
            // Example: "a\[" writes "a\", then one more backslash and "\[", giving "a\\\[", which
            // the parser reads as one backslash and a literal "[".
            out.append(backslashes, '\\');  // doubles the run already written
            out += "\\[";
            backslashes = 0;
            continue;
        }
        backslashes = (c == '\\') ? backslashes + 1 : 0;
        out += c;
    }
    if (backslashes > 0) {
        // A trailing run would escape a tag that follows the text; doubled and closed off by
        // an empty tag pair, it shows as itself whatever comes next.
        out.append(backslashes, '\\');
        out += "[none][/none]";
    }
    return out;
}

}  // namespace platform::term

/*
 * Lays out help text. wrap_text and its greedy filler place words on lines measured in display
 * width rather than bytes. make_default_short_help cuts a command's first sentence to a length.
 * join_options and clean_doc tidy option lists and doc strings. HelpFormatter writes usage lines,
 * headings, wrapped text and two-column definition lists into its buffer at the current indent,
 * which Section raises. A paragraph whose first line is just "\b" is raw: its lines are kept as
 * written rather than refilled.
 */
#include "Platform/Cli/formatter.hpp"

#include <algorithm>
#include <cctype>

#include "Platform/Text/display_width.hpp"
#include "Platform/Text/utf8.hpp"

namespace platform::cli {
namespace {

using platform::text::display_width;

// ASCII whitespace only; '\b' is not included, so the raw-paragraph marker survives as a word.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// Tabs become spaces at 8-column stops before any width is measured.
std::string expand_tabs(std::string_view text) { return platform::text::expand_tabs(text, 8); }

// A trailing newline adds no empty last line: "a\n" gives ["a"], "a\n\nb" gives ["a", "", "b"],
// and "" gives [].
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            if (start < text.size()) lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

bool is_blank(std::string_view s) {
    // True for the empty string too, which lets callers treat empty chunks and lines as blank.
    return std::all_of(s.begin(), s.end(), [](char c) { return is_space(c); });
}

std::string lstrip(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && is_space(s[i])) ++i;
    return std::string(s.substr(i));
}

// Greedy filling of chunks (words and whitespace runs) into lines.
std::string fill(std::string_view text, std::size_t width, std::string_view initial_indent,
                 std::string_view subsequent_indent) {
    // Chunks alternate between words and whitespace runs; each whitespace character becomes a
    // space, so " \n " turns into three spaces.
    std::vector<std::string> chunks;
    for (std::size_t i = 0; i < text.size();) {
        const bool space = is_space(text[i]);
        std::size_t j = i;
        while (j < text.size() && is_space(text[j]) == space) ++j;
        std::string chunk(text.substr(i, j - i));
        if (space)
            std::replace_if(
                chunk.begin(), chunk.end(), [](char c) { return is_space(c); }, ' ');
        chunks.push_back(std::move(chunk));
        i = j;
    }
    // Reversed so that the next chunk is at back() and can be taken with pop_back.
    std::reverse(chunks.begin(), chunks.end());

    std::vector<std::string> lines;
    while (!chunks.empty()) {
        const std::string_view indent = lines.empty() ? initial_indent : subsequent_indent;
        const std::size_t indent_width = display_width(indent);
        // avail is zero when the indent alone is as wide as the line.
        const std::size_t avail = width > indent_width ? width - indent_width : 0;
        // Whitespace at the start of every line except the first is dropped.
        if (!lines.empty() && is_blank(chunks.back())) chunks.pop_back();
        std::vector<std::string> line;
        std::size_t line_width = 0;
        while (!chunks.empty()) {
            const std::size_t w = display_width(chunks.back());
            // Greedy: the line ends at the first chunk that does not fit, even if a later one
            // would.
            if (line_width + w > avail) break;
            line.push_back(std::move(chunks.back()));
            chunks.pop_back();
            line_width += w;
        }
        // A word wider than a full line is split; the part left stays as the next chunk and
        // continues on the following line.
        if (!chunks.empty() && display_width(chunks.back()) > avail) {
            // A word longer than a whole line: break it.
            const std::size_t space_left = avail < 1 ? 1 : avail - line_width;
            if (space_left > 0 && !is_blank(chunks.back())) {
                std::string& word = chunks.back();
                const std::size_t cut = platform::text::code_points_prefix(word, space_left);
                line.push_back(word.substr(0, cut));
                word.erase(0, cut);
                line_width += space_left;
            }
        }
        // Trailing whitespace is removed, and its width is taken off the line's width.
        if (!line.empty() && is_blank(line.back())) {
            line_width -= display_width(line.back());
            line.pop_back();
        }
        if (!line.empty()) {
            std::string joined(indent);
            for (const auto& c : line) joined += c;
            lines.push_back(std::move(joined));
        } else if (!chunks.empty() && is_blank(chunks.back())) {
            chunks.pop_back();  // only whitespace left on a line of its own
        }
    }
    // Lines are joined with '\n' and get no final newline.
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

}  // namespace

std::string wrap_text(std::string_view text_in, std::size_t width, std::string_view initial_indent,
                      std::string_view subsequent_indent, bool preserve_paragraphs) {
    const std::string text = expand_tabs(text_in);
    // Without paragraph handling, the whole text is one paragraph and its newlines fold into
    // spaces.
    if (!preserve_paragraphs) return fill(text, width, initial_indent, subsequent_indent);

    struct Paragraph {
        std::size_t indent;
        bool raw;
        std::string text;
    };
    std::vector<Paragraph> paragraphs;
    std::vector<std::string> buf;
    // A paragraph's indent is measured on its first line only; later lines are kept unstripped,
    // and fill folds their leading whitespace into a single gap.
    std::optional<std::size_t> indent;
    const auto flush = [&] {
        if (buf.empty()) return;
        // Raw paragraph: the marker line is dropped and the other lines are joined back with
        // newlines.
        if (buf.front() == "\b") {
            std::string body;
            for (std::size_t i = 1; i < buf.size(); ++i) body += (i > 1 ? "\n" : "") + buf[i];
            paragraphs.push_back({indent.value_or(0), true, std::move(body)});
        } else {
            std::string body;
            for (std::size_t i = 0; i < buf.size(); ++i) body += (i ? " " : "") + buf[i];
            paragraphs.push_back({indent.value_or(0), false, std::move(body)});
        }
        buf.clear();
    };
    for (const auto& line : split_lines(text)) {
        // Only a truly empty line ends a paragraph; a line of spaces stays inside it.
        if (line.empty()) {
            flush();
            indent.reset();
            continue;
        }
        if (!indent) {
            std::string stripped = lstrip(line);
            // E.g. "    foo" gives indent 4 and the word text "foo".
            indent = display_width(line) - display_width(stripped);
            buf.push_back(std::move(stripped));
        } else {
            buf.push_back(line);
        }
    }
    flush();

    std::string out;
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        if (p) out += "\n\n";
        // The paragraph's own indent adds to both the initial and subsequent indents; paragraphs
        // are separated by one empty line.
        const std::string extra(paragraphs[p].indent, ' ');
        const std::string first = std::string(initial_indent) + extra;
        const std::string rest = std::string(subsequent_indent) + extra;
        if (paragraphs[p].raw) {
            const auto raw_lines = split_lines(paragraphs[p].text);
            for (std::size_t i = 0; i < raw_lines.size(); ++i) {
                if (i) out += '\n';
                // Empty raw lines get no indent, so the output has no trailing blanks.
                if (!raw_lines[i].empty()) out += (i ? rest : first) + raw_lines[i];
            }
        } else {
            out += fill(paragraphs[p].text, width, first, rest);
        }
    }
    return out;
}

std::string make_default_short_help(std::string_view help, std::size_t max_length) {
    const auto paragraph_end = help.find("\n\n");
    // Only the first paragraph is considered.
    if (paragraph_end != std::string_view::npos) help = help.substr(0, paragraph_end);
    std::vector<std::string> words;
    for (std::size_t i = 0; i < help.size();) {
        while (i < help.size() && is_space(help[i]) && help[i] != '\b') ++i;
        std::size_t j = i;
        while (j < help.size() && !is_space(help[j])) ++j;
        if (j > i) words.emplace_back(help.substr(i, j - i));
        i = j;
    }
    // The raw-paragraph marker is not part of the summary.
    if (!words.empty() && words.front() == "\b") words.erase(words.begin());
    if (words.empty()) return {};

    const auto join_first = [&](std::size_t n) {
        std::string out;
        for (std::size_t k = 0; k < n; ++k) out += (k ? " " : "") + words[k];
        return out;
    };
    std::size_t total = 0;
    std::size_t i = 0;
    bool truncated = false;
    // total is the width of the words so far joined by single spaces. The result ends at the first
    // word ending in '.', e.g. max 20 and "Sync the database. Then..." give "Sync the database.".
    for (; i < words.size(); ++i) {
        total += display_width(words[i]) + (i > 0 ? 1 : 0);
        if (total > max_length) {
            truncated = true;
            break;
        }
        if (words[i].back() == '.') return join_first(i + 1);
        if (total == max_length && i + 1 != words.size()) {
            truncated = true;
            break;
        }
    }
    if (!truncated) return join_first(words.size());
    // Room is reserved for "..." and words are dropped from the end until it fits. E.g. max 10 and
    // "alpha beta gamma" stop at "beta" (total 10 with a word left); 13 minus 5 is 8, giving
    // "alpha...".
    total += 3;
    while (i > 0) {
        total -= display_width(words[i]) + 1;
        if (total <= max_length) break;
        --i;
    }
    return join_first(i) + "...";
}

std::string join_options(const std::vector<std::string>& options) {
    std::vector<std::pair<std::size_t, std::string>> keyed;
    for (const auto& opt : options) {
        std::size_t prefix = 0;
        while (prefix < opt.size() && !std::isalnum(static_cast<unsigned char>(opt[prefix]))) ++prefix;
        keyed.emplace_back(prefix, opt);
    }
    // Sorted by the count of leading non-alphanumerics, stable among equals, so "--verbose" and
    // "-v" become "-v, --verbose".
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (std::size_t i = 0; i < keyed.size(); ++i) out += (i ? ", " : "") + keyed[i].second;
    return out;
}

// Removes the common indent of all lines after the first and strips the first line.
// Whitespace-only lines become empty, and leading and trailing blank lines are trimmed. E.g.
// "Sum", "    a", "      b" give "Sum", "a", "  b".
std::string clean_doc(std::string_view text_in) {
    const std::string text = expand_tabs(text_in);
    std::vector<std::string> lines = split_lines(text);
    if (text.size() && text.back() == '\n') lines.emplace_back();
    std::optional<std::size_t> margin;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string stripped = lstrip(lines[i]);
        if (stripped.empty()) continue;
        const std::size_t m = lines[i].size() - stripped.size();
        margin = margin ? std::min(*margin, m) : m;
    }
    if (!lines.empty()) lines[0] = lstrip(lines[0]);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // A line whose margin columns are not all blank keeps its text; otherwise a
        // whitespace-only line is emptied.
        if (margin && lines[i].size() >= *margin && is_blank(std::string_view(lines[i]).substr(0, *margin)))
            lines[i].erase(0, *margin);
        else if (is_blank(lines[i]))
            lines[i].clear();
    }
    while (!lines.empty() && is_blank(lines.front())) lines.erase(lines.begin());
    while (!lines.empty() && is_blank(lines.back())) lines.pop_back();
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

HelpFormatter::HelpFormatter(std::optional<int> width, std::optional<int> max_width, std::optional<int> terminal_width,
                             int indent_increment)
    : indent_increment_(indent_increment) {
    // An explicit width wins. Otherwise the width is min(terminal, max) minus 2, and at least 50:
    // terminal 120 with max unset gives 78, and terminal 40 gives 50.
    if (width) {
        width_ = *width;
    } else {
        const int terminal = terminal_width.value_or(80);
        width_ = std::max(std::min(terminal, max_width.value_or(80)) - 2, 50);
    }
}

// The prefix is padded to end at the current indent. When the args leave at least 20 columns after
// "PREFIX PROG ", they wrap with continuation lines aligned under their start. Otherwise the
// program name stands alone and the args follow, indented max(indent, prefix length) plus 4.
void HelpFormatter::write_usage(std::string_view prog, std::string_view args, std::string_view prefix) {
    const auto ci = static_cast<std::size_t>(current_indent_);
    std::string usage_prefix(ci > prefix.size() ? ci - prefix.size() : 0, ' ');
    usage_prefix += std::string(prefix) + std::string(prog) + " ";
    const std::size_t text_w = static_cast<std::size_t>(std::max(width_ - current_indent_, 0));
    if (args.empty()) {
        // With no args, the space after the program name is dropped.
        usage_prefix.pop_back();
        write(usage_prefix);
    } else if (text_w >= display_width(usage_prefix) + 20) {
        const std::string indent(display_width(usage_prefix), ' ');
        write(wrap_text(args, text_w, usage_prefix, indent));
    } else {
        usage_prefix.pop_back();
        write(usage_prefix);
        write("\n");
        const std::string indent(std::max<std::size_t>(static_cast<std::size_t>(current_indent_), prefix.size()) + 4,
                                 ' ');
        write(wrap_text(args, text_w, indent, indent));
    }
    write("\n");
}

void HelpFormatter::write_heading(std::string_view heading) {
    write(std::string(static_cast<std::size_t>(current_indent_), ' '));
    write(heading);
    write(":\n");
}

void HelpFormatter::write_paragraph() {
    // A blank line is added only after earlier output, so the first section does not start with
    // one.
    if (!buffer_.empty()) write("\n");
}

void HelpFormatter::write_text(std::string_view text) {
    const std::string indent(static_cast<std::size_t>(current_indent_), ' ');
    write(wrap_text(text, static_cast<std::size_t>(width_), indent, indent, true));
    write("\n");
}

void HelpFormatter::write_dl(const std::vector<std::pair<std::string, std::string>>& rows, int col_max,
                             int col_spacing) {
    std::size_t widest = 0;
    for (const auto& row : rows) widest = std::max(widest, display_width(row.first));
    // The term column is as wide as the widest term, capped at col_max, plus the spacing: widest
    // 12, cap 30, spacing 2 give 14.
    const std::size_t first_col =
        std::min(widest, static_cast<std::size_t>(std::max(col_max, 0))) + static_cast<std::size_t>(col_spacing);
    const std::size_t indent = static_cast<std::size_t>(current_indent_);
    for (const auto& [first, second] : rows) {
        write(std::string(indent, ' '));
        write(first);
        // A row without a description prints only the term.
        if (second.empty()) {
            write("\n");
            continue;
        }
        const std::size_t first_width = display_width(first);
        if (first_width + static_cast<std::size_t>(col_spacing) <= first_col) {
            write(std::string(first_col - first_width, ' '));
        } else {
            write("\n");
            write(std::string(first_col + indent, ' '));
        }
        // The description width is what is left after the term column and 2 more columns, but
        // never less than 10.
        const int remaining = width_ - static_cast<int>(first_col) - 2;
        const std::size_t text_w = static_cast<std::size_t>(std::max(remaining, 10));
        const auto lines = split_lines(wrap_text(second, text_w, {}, {}, true));
        if (lines.empty()) {
            write("\n");
            continue;
        }
        write(lines.front());
        write("\n");
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // Empty lines between paragraphs stay empty: no trailing blanks in help.
            if (!lines[i].empty()) write(std::string(first_col + indent, ' ') + lines[i]);
            write("\n");
        }
    }
}

HelpFormatter::Section::Section(HelpFormatter& formatter, std::string_view name) : formatter_(formatter) {
    // A blank line separates sections; the heading sits at the current indent, and the body is
    // indented one step deeper.
    formatter_.write_paragraph();
    formatter_.write_heading(name);
    formatter_.indent();
}

}  // namespace platform::cli

/*
 * Adds ANSI colour codes to YAML text, one line at a time. For each line, Highlighter moves pos_
 * along it, colouring document markers, flow brackets, indicators, comments, keys, quoted strings
 * and scalars that are not text, and copies blanks and plain text unchanged. depth_ is the only
 * state carried from one line to the next, so a flow collection can span lines. The result has
 * trailing blanks and line breaks removed.
 */
#include "Core/Yaml/style_yaml.hpp"

#include "Core/Yaml/yaml_scalar.hpp"

namespace core::yaml {

namespace {

// Tokenises one line at a time; flow collections may span lines, so their depth is kept.
class Highlighter {
public:
    std::string run(std::string_view text) {
        std::size_t start = 0;
        // `<=` makes sure the empty text after a final line break is still processed as a line.
        while (start <= text.size()) {
            const auto nl = text.find('\n', start);
            const std::string_view line =
                text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
            do_line(line);
            if (nl == std::string_view::npos) break;
            out_ += '\n';
            start = nl + 1;
        }
        // Also removes the line break added after a trailing newline. Text that is all blanks
        // becomes empty.
        const auto end = out_.find_last_not_of(" \t\r\n");
        out_.erase(end == std::string::npos ? 0 : end + 1);
        // out_ is moved out, so each Highlighter serves a single run; style_yaml uses a temporary.
        return std::move(out_);
    }

private:
    // An empty piece produces no colour codes.
    void colored(std::string_view color, std::string_view piece) {
        if (piece.empty()) return;
        out_ += color;
        out_ += piece;
        out_ += YamlColors::RESET;
    }

    void blanks() {
        const std::size_t b = pos_;
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
        out_ += line_.substr(b, pos_ - b);
    }

    bool at_comment() const { return pos_ < line_.size() && line_[pos_] == '#'; }

    void comment() {
        colored(YamlColors::COMMENT, line_.substr(pos_));
        pos_ = line_.size();
    }

    // The end of a quoted scalar that starts at pos_, or npos when it does not end on this line.
    std::size_t quoted_end(std::size_t from) const {
        const char q = line_[from];
        for (std::size_t i = from + 1; i < line_.size(); ++i) {
            // In double quotes a backslash skips the next character. In single quotes a doubled
            // quote is an escaped quote, so 'it''s' ends only after the final quote.
            if (q == '"' && line_[i] == '\\') {
                ++i;
            } else if (line_[i] == q) {
                if (q == '\'' && i + 1 < line_.size() && line_[i + 1] == '\'') {
                    ++i;
                } else {
                    return i + 1;
                }
            }
        }
        return std::string_view::npos;
    }

    // The end of a plain scalar from pos_: before ": ", " #", a flow indicator in flow context, or the line end.
    std::size_t plain_end() const {
        std::size_t i = pos_;
        while (i < line_.size()) {
            const char c = line_[i];
            if (c == ':' &&
                (i + 1 == line_.size() || line_[i + 1] == ' ' || (depth_ > 0 && is_flow_char(line_[i + 1]))))
                break;
            // "#" starts a comment only after a blank, so "a#b" stays one scalar.
            if (c == '#' && i > pos_ && (line_[i - 1] == ' ' || line_[i - 1] == '\t')) break;
            if (depth_ > 0 && is_flow_char(c)) break;
            ++i;
        }
        while (i > pos_ && (line_[i - 1] == ' ' || line_[i - 1] == '\t')) --i;
        return i;
    }

    static bool is_flow_char(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }

    // Whether a key indicator (":" then blank, line end, or in flow context a flow character) follows.
    bool key_follows(std::size_t i) const {
        while (i < line_.size() && line_[i] == ' ') ++i;
        if (i >= line_.size() || line_[i] != ':') return false;
        return i + 1 == line_.size() || line_[i + 1] == ' ' || (depth_ > 0 && is_flow_char(line_[i + 1]));
    }

    // One scalar (quoted or plain) at pos_, coloured as a key when a key indicator follows.
    void scalar() {
        std::size_t end;
        bool quoted = false;
        if (line_[pos_] == '\'' || line_[pos_] == '"') {
            end = quoted_end(pos_);
            // An unclosed quote colours the rest of the line as the string.
            if (end == std::string_view::npos) end = line_.size();
            quoted = true;
        } else {
            end = plain_end();
        }
        // Without this step pos_ would not advance and do_line would loop forever. One character
        // is emitted instead.
        if (end == pos_) {  // a lone indicator character
            colored(YamlColors::PUNCTUATION, line_.substr(pos_, 1));
            ++pos_;
            return;
        }
        const std::string_view piece = line_.substr(pos_, end - pos_);
        // The key check comes first, so in "1: x" the 1 is coloured as a key and not as a number.
        if (key_follows(end)) {
            colored(YamlColors::KEY, piece);
        } else if (quoted) {
            colored(YamlColors::STRING, piece);
        } else if (resolves_to_non_text(piece)) {
            colored(YamlColors::NUMBER, piece);
        } else {
            out_ += piece;
        }
        pos_ = end;
    }

    void do_line(std::string_view line) {
        line_ = line;
        pos_ = 0;
        blanks();
        // Markers count only outside flow collections: "---" or "..." alone, or "--- " followed by
        // content. Only the three characters are coloured, and the rest of the line is scanned as
        // usual. "---x" is not a marker.
        if (depth_ == 0 &&
            (line_.substr(pos_) == "---" || line_.substr(pos_) == "..." || line_.substr(pos_, 4) == "--- ")) {
            colored(YamlColors::PUNCTUATION, line_.substr(pos_, 3));
            pos_ += 3;
        }
        while (pos_ < line_.size()) {
            blanks();
            if (pos_ >= line_.size()) break;
            const char c = line_[pos_];
            if (at_comment()) {
                comment();
            } else if (c == '[' || c == '{') {
                ++depth_;
                colored(YamlColors::PUNCTUATION, line_.substr(pos_++, 1));
            } else if ((c == ']' || c == '}') && depth_ > 0) {
                --depth_;
                colored(YamlColors::PUNCTUATION, line_.substr(pos_++, 1));
            } else if ((c == ',' && depth_ > 0) || ((c == '-' || c == ':' || c == '?') &&
                                                    (pos_ + 1 == line_.size() || line_[pos_ + 1] == ' ' ||
                                                     (depth_ > 0 && c == ':' && is_flow_char(line_[pos_ + 1]))))) {
                colored(YamlColors::PUNCTUATION, line_.substr(pos_++, 1));
            } else {
                scalar();
            }
        }
    }

    std::string out_;
    std::string_view line_;
    std::size_t pos_ = 0;
    // Flow depth carried from line to line. Nothing resets it at a document marker.
    int depth_ = 0;
};

}  // namespace

std::string style_yaml(std::string_view text) { return Highlighter().run(text); }

}  // namespace core::yaml

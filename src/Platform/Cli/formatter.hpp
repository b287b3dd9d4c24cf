#pragma once
// Help layout: usage line, headed sections, definition lists, wrapped paragraphs.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::cli {

/// Wraps `text` to `width` columns. Whitespace between words on a line is kept, line starts
/// and ends drop it; a word longer than a line is broken. With `preserve_paragraphs`, blank
/// lines separate paragraphs that are wrapped one by one and joined by an empty line; each
/// paragraph keeps the indentation of its first line, and a paragraph whose first line is
/// "\b" alone keeps its lines as written (only indented). No newline at the end.
std::string wrap_text(std::string_view text, std::size_t width, std::string_view initial_indent = {},
                      std::string_view subsequent_indent = {}, bool preserve_paragraphs = false);

/// The first sentence of the first paragraph of `help`, shortened with "..." to at most
/// `max_length` characters when it does not fit.
std::string make_default_short_help(std::string_view help, std::size_t max_length = 45);

/// Joins option forms, those with the shortest prefix first: "-d, --debug".
std::string join_options(const std::vector<std::string>& options);

/// Removes the common leading whitespace of a text written indented in source and the
/// empty lines around it.
std::string clean_doc(std::string_view text);

/// Builds help text. Subclasses change the look of headings, definition lists or the
/// finished text.
class HelpFormatter {
public:
    /// `width`: the total width; when absent, max(min(terminal width, max_width) - 2, 50),
    /// the terminal width being `terminal_width` or 80.
    explicit HelpFormatter(std::optional<int> width = std::nullopt, std::optional<int> max_width = std::nullopt,
                           std::optional<int> terminal_width = std::nullopt, int indent_increment = 2);
    virtual ~HelpFormatter() = default;
    HelpFormatter(const HelpFormatter&) = delete;
    HelpFormatter& operator=(const HelpFormatter&) = delete;

    int width() const { return width_; }
    int current_indent() const { return current_indent_; }

    void write(std::string_view text) { buffer_ += text; }
    void indent() { current_indent_ += indent_increment_; }
    void dedent() { current_indent_ -= indent_increment_; }

    /// "Usage: PROG ARGS", the arguments wrapped at the width and aligned after the program.
    virtual void write_usage(std::string_view prog, std::string_view args, std::string_view prefix = "Usage: ");
    /// "Heading:" at the current indentation.
    virtual void write_heading(std::string_view heading);
    /// An empty line, unless nothing was written yet.
    void write_paragraph();
    /// Text wrapped to the width at the current indentation, paragraphs kept.
    void write_text(std::string_view text);
    /// Rows of two columns: the first as wide as its longest entry but at most `col_max`,
    /// then `col_spacing` blanks; a longer entry puts its text on the next line at the text
    /// column. The text is wrapped to the rest of the width (at least 10).
    virtual void write_dl(const std::vector<std::pair<std::string, std::string>>& rows, int col_max = 30,
                          int col_spacing = 2);

    /// A section: an empty line, the heading, then the body one level in.
    class Section {
    public:
        Section(HelpFormatter& formatter, std::string_view name);
        ~Section() { formatter_.dedent(); }
        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;

    private:
        HelpFormatter& formatter_;
    };
    [[nodiscard]] Section section(std::string_view name) { return Section(*this, name); }

    /// One level of indentation for the lifetime of the guard.
    class Indentation {
    public:
        explicit Indentation(HelpFormatter& formatter) : formatter_(formatter) { formatter_.indent(); }
        ~Indentation() { formatter_.dedent(); }
        Indentation(const Indentation&) = delete;
        Indentation& operator=(const Indentation&) = delete;

    private:
        HelpFormatter& formatter_;
    };
    [[nodiscard]] Indentation indentation() { return Indentation(*this); }

    /// The text written so far (subclasses may transform it).
    virtual std::string getvalue() const { return buffer_; }

private:
    int width_;
    int indent_increment_;
    int current_indent_ = 0;
    std::string buffer_;
};

}  // namespace platform::cli

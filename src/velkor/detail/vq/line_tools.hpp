#pragma once
// Line tools for callers that show streamed output: eliding, re-joining chunks into lines,
// and overwriting adjacent progress-like lines on one console line.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vq {

/// The line without its ANSI sequences, cut to `width` characters by putting `dots` dots in
/// place of its middle when it is longer. A width of at most `dots` gives max(width, 0) dots.
std::string elide_middle(std::string_view line, std::int64_t width, std::int64_t dots = 3);

/// A lazy sequence of texts: each call gives the next one, std::nullopt once it is exhausted.
using TextSource = std::function<std::optional<std::string>()>;
/// A test on one line of text.
using TextPredicate = std::function<bool(const std::string&)>;

/// A source that hands out the given texts in order.
TextSource text_source(std::vector<std::string> texts);
/// Drains a source.
std::vector<std::string> collect(const TextSource& source);

/// Turns a stream of chunks (successive reads of a child's output, say) into whole lines, each
/// ending with "\n". An empty chunk ends the input at once; a piece ending with a lone CR stays
/// inside its line; a pending last line is given "\n".
TextSource line_chunks_to_lines(TextSource chunks);

/// Rewrites lines (each must end with "\n"; std::logic_error otherwise, when it is reached) so
/// that adjacent lines matching `overwrite` are shown on one console line, each over the one
/// before: such a line is given without its "\n", and the line feed is postponed; the next
/// matching line is prefixed with CR and erase-to-end-of-line instead. A final postponed line
/// feed is produced on its own. The caller writes the texts without adding anything.
TextSource overwrite_adjacent_lines(TextSource lines, TextPredicate overwrite);

}  // namespace vq

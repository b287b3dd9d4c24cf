#pragma once
// The kinds of line ends in a text, and the one a text uses.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Core/errors.hpp"

namespace core::app {

/// A kind of line end. The members are declared in the order of their names, so sets of them
/// sort by name.
enum class NewlineType {
    /// CR alone.
    Mac,
    /// No line end found: any will do.
    Universal,
    /// LF alone.
    Unix,
    /// CR LF.
    Windows,
};

using NewlineTypes = std::set<NewlineType>;

/// The line end itself: "\r", "\n", "\r\n"; nothing for Universal.
std::optional<std::string_view> newline_text(NewlineType type);
/// "CR", "LF", "CR-LF"; nothing for Universal.
std::optional<std::string_view> newline_description(NewlineType type);
/// The name and, when there is one, the description in parentheses: "Windows (CR-LF)", "Universal".
std::string to_string(NewlineType type);
/// "NewlineType." and the name.
std::string repr(NewlineType type);

/// A text whose lines end in more than one way. A user error about a value, so that a user's
/// file with mixed line ends is reported to the user like any other fault of the file.
class UnambiguousNewlines : public UserValueError {
public:
    using UserValueError::UserValueError;
};

/// The kinds present in `text`: Unix for an LF neither preceded nor followed by CR, Mac for a CR
/// neither preceded nor followed by LF, Windows for CR LF. An LF directly followed by CR counts
/// as none of them.
NewlineTypes detect_newline_types(std::string_view text);

/// The one kind in `types`, or Universal when there is none. Throws UnambiguousNewlines
/// "Unambiguous newlines in {filename}: Unix (LF) and Windows (CR-LF)" (" in {filename}" only with
/// a file name) when there are several.
NewlineType unique_newline_type(const NewlineTypes& types, const std::optional<std::string>& filename = std::nullopt);

/// The line end that `text` uses, or nothing when it has none; throws like `unique_newline_type`.
std::optional<std::string_view> detect_newline(std::string_view text,
                                               const std::optional<std::string>& filename = std::nullopt);

}  // namespace core::app

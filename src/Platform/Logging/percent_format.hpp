#pragma once
// The printf-style renderer over Value used for log messages ("%s", "%r", "%d", widths)
// and for record formats ("%(name)s", "%(thread)6d", "%(levelname)-8s", "%%").
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Value/value.hpp"

namespace platform::logging {

/// The largest width or precision a conversion may ask for ("%4096s", "%.4096f"). A format
/// with a larger one, or with one too long to be a number at all, is malformed: a conversion
/// never renders more than this many characters of padding or digits, so that no format read
/// from a configuration or a message can ask for gigabytes of text.
inline constexpr int MAX_FORMAT_WIDTH = 4096;

/// A malformed format, or arguments that do not fit it.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A "%"-format compiled once: literal runs and conversion specifications.
class PercentFormat {
public:
    /// Compiles `format`; throws FormatError naming the problem and the format when it is
    /// malformed (a width or precision above MAX_FORMAT_WIDTH included).
    explicit PercentFormat(std::string_view format);

    /// Renders with positional arguments, each conversion taking the next one. When the
    /// format names fields ("%(key)s"), `args` must be one mapping and fields are its keys.
    /// Throws FormatError when the arguments do not match the format.
    std::string render(std::span<const Value> args) const;

    /// Looks a field up by name; nullptr when missing.
    using FieldLookup = std::function<const Value*(std::string_view)>;
    /// Renders a format whose conversions all name fields. A missing field throws FormatError.
    std::string render_fields(const FieldLookup& lookup) const;

    /// Whether some conversion names the field.
    bool uses_field(std::string_view name) const;
    /// Whether the conversions name fields (as opposed to positional arguments).
    bool is_named() const { return named_; }
    /// Number of conversions that take a positional argument.
    std::size_t positional_count() const { return named_ ? 0 : positional_count_; }
    const std::string& text() const { return text_; }

    struct Spec {
        std::string key;  // empty for a positional conversion
        bool left = false, zero = false, plus = false, space = false, alt = false;
        int width = -1;      // -1: none
        int precision = -1;  // -1: none
        char conversion = 's';
    };
    struct Piece {
        std::string literal;  // used when !is_spec
        Spec spec;
        bool is_spec = false;
    };

private:
    std::string text_;
    std::vector<Piece> pieces_;
    bool named_ = false;
    std::size_t positional_count_ = 0;
};

/// One-off rendering of `format % args`; the format is compiled on every call.
std::string percent_format(std::string_view format, std::span<const Value> args);

/// Renders one value by one specification ("%5.2f" and friends).
std::string format_value(const PercentFormat::Spec& spec, const Value& value);

}  // namespace platform::logging

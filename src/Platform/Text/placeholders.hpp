#pragma once
// Text templates with "$name" and "${name}" placeholders and "$$" for a dollar sign.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::text {

/// A "$" that starts no valid placeholder. The message names the line and column of the "$"
/// (both from 1; columns count code points).
class PlaceholderError : public std::invalid_argument {
public:
    PlaceholderError(const std::string& message, std::size_t line, std::size_t column)
        : std::invalid_argument(message), line_(line), column_(column) {}
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }

private:
    std::size_t line_;
    std::size_t column_;
};

/// Fills the template `text`: "$$" stands for one "$"; "$" followed by a name, or "${" a name
/// "}", is replaced by `value_of(name)`. A name is an ASCII letter or underscore followed by ASCII
/// letters, digits and underscores, as long as possible. Any other "$" throws PlaceholderError.
/// Errors thrown by `value_of` pass through unchanged.
std::string fill_placeholders(std::string_view text, const std::function<std::string(const std::string&)>& value_of);

}  // namespace platform::text

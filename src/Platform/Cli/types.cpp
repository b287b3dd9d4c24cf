/*
 * Implements the built-in parameter types: plain text, booleans read from a fixed set of words,
 * and file-system paths checked against the disk. string_type and bool_type each hand out one
 * shared immutable instance, created on the first call. BoolType parses text through
 * parse_bool_word, which is also public for other callers. Every conversion failure throws
 * ConversionError carrying only the message text.
 */
#include "Platform/Cli/types.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "Platform/Cli/access.hpp"
#include "Platform/Os/path_text.hpp"

namespace platform::cli {
namespace {

class StringType final : public ParamType {
public:
    std::string name() const override { return "text"; }
    // Text values are returned as they are; any other value becomes its str() form.
    Value convert(const Value& raw) const override { return raw.is_text() ? raw : Value(raw.str()); }
};

class BoolType final : public ParamType {
public:
    std::string name() const override { return "boolean"; }
    Value convert(const Value& raw) const override {
        // A value that is already a bool, such as a default, needs no parsing.
        if (raw.is_bool()) return raw;
        const std::string text = raw.str();
        if (const auto b = parse_bool_word(text)) return *b;
        throw ConversionError(quote_text(text) + " is not a valid boolean.");
    }
};

}  // namespace

std::shared_ptr<const ParamType> string_type() {
    // A function-local static is initialized once, safely across threads, and every caller shares
    // it.
    static const auto type = std::make_shared<const StringType>();
    return type;
}

std::shared_ptr<const ParamType> bool_type() {
    static const auto type = std::make_shared<const BoolType>();
    return type;
}

std::optional<bool> parse_bool_word(const std::string& text) {
    // Empty or all-blank text yields nullopt. Example: " True " is trimmed to "True", then lowered
    // to "true", giving true.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    const auto last = text.find_last_not_of(" \t\r\n");
    std::string word = text.substr(first, last - first + 1);
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (word == "1" || word == "on" || word == "yes" || word == "true") return true;
    if (word == "0" || word == "off" || word == "no" || word == "false") return false;
    return std::nullopt;
}

Value PathType::convert(const Value& raw) const {
    // Arguments are UTF-8 text.
    const Path path = raw.is_path() ? raw.as_path() : os::utf8_to_path(raw.str());
    const std::string text = Value(path).str();
    // The kind is "File" when only files are allowed, "Directory" when only directories are, and
    // "Path" otherwise. Its first letter picks the ending of the empty-path message.
    const char* kind = settings_.file_okay && !settings_.dir_okay   ? "File"
                       : settings_.dir_okay && !settings_.file_okay ? "Directory"
                                                                    : "Path";
    // An empty text names nothing; made absolute it would quietly be the current directory.
    if (path.empty())
        throw ConversionError(std::string("An empty path names no ") + (kind[0] == 'F'   ? "file."
                                                                        : kind[0] == 'D' ? "directory."
                                                                                         : "file or directory."));
    // The error_code overload does not throw. A status that fails counts as not existing, because
    // exists is false for it.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        if (settings_.exists) throw ConversionError(std::string(kind) + " " + quote_text(text) + " does not exist.");
        // A missing path is accepted without any kind or readability check when exists is false.
        return Value(path);
    }
    const bool is_dir = std::filesystem::is_directory(status);
    // When files are not allowed, anything that is not a directory is rejected, even a path that
    // is neither a file nor a directory.
    if (!settings_.file_okay && !is_dir)
        throw ConversionError(std::string(kind) + " " + quote_text(text) + " is a file.");
    if (!settings_.dir_okay && is_dir)
        throw ConversionError(std::string(kind) + " " + quote_text(text) + " is a directory.");
    // Readability is checked only for an existing path, after its kind has passed.
    if (settings_.readable && !is_readable(path))
        throw ConversionError(std::string(kind) + " " + quote_text(text) + " is not readable.");
    return Value(path);
}

}  // namespace platform::cli

#pragma once
// Parameter types: how a parameter's raw text becomes its value, and what it must satisfy.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "Platform/Value/value.hpp"

namespace platform::cli {

/// Raised by a type's conversion; the parameter turns it into a BadParameter naming itself.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ParamType {
public:
    virtual ~ParamType() = default;
    /// Lower-case name; its upper-case form is the default metavariable.
    virtual std::string name() const = 0;
    /// Converts a raw value (text from the command line or the environment, or a default).
    /// Throws ConversionError with the message to show.
    virtual Value convert(const Value& raw) const = 0;
};

/// Text, unchanged.
std::shared_ptr<const ParamType> string_type();

/// Booleans: true and false values pass; the texts "1", "on", "yes", "true" and "0", "no",
/// "off", "false" are read case-insensitively, surrounding blanks ignored.
std::shared_ptr<const ParamType> bool_type();

/// Reads the true and false words of `bool_type`; nullopt for anything else.
std::optional<bool> parse_bool_word(const std::string& text);

/// A file-system path, kept exactly as typed (nothing resolved), checked against the file
/// system: it must not be empty; `exists` requires it to exist; an existing path must not be a directory unless
/// `dir_okay`, not a non-directory unless `file_okay`, and must be readable when `readable`.
class PathType : public ParamType {
public:
    struct Settings {
        bool exists = false;
        bool file_okay = true;
        bool dir_okay = true;
        bool readable = true;
    };
    explicit PathType(Settings settings) : settings_(settings) {}
    std::string name() const override { return "path"; }
    Value convert(const Value& raw) const override;

private:
    Settings settings_;
};

}  // namespace platform::cli

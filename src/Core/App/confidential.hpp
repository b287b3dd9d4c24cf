#pragma once
// Confidential values: the program uses the real value everywhere, but everything shown or
// logged passes through `hide_confidential`, which puts each value's mask in its place.
#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Os/path_text.hpp"
#include "Platform/Value/value.hpp"

namespace core::app {

/// Interface of every confidential kind. Kinds are `platform::Object`s that also derive from
/// this class; a mapping-like confidential object is walked as a mapping and masked as an item.
class Confidential {
public:
    virtual ~Confidential() = default;
    /// The mask shown in place of the value; never itself confidential.
    virtual platform::Value hide() const = 0;
};

/// Whether `value` is an object of a confidential kind.
bool is_confidential(const platform::Value& value);

/// A secret text. It is the real text: its text form, comparisons and hashing all see the real
/// content (it compares equal to, and hashes like, the plain text and any `ConfidentialStr` with
/// the same text); its mask is "********".
class ConfidentialStr final : public platform::Object, public Confidential {
public:
    explicit ConfidentialStr(std::string text) : plain_(std::move(text)) {}

    const std::string& text() const { return plain_.as_text(); }

    platform::Value hide() const override;
    std::string class_name() const override;
    std::string str() const override { return text(); }
    /// "ConfidentialStr('...')" with the real text quoted.
    std::string repr() const override;
    bool truthy() const override { return !text().empty(); }
    const platform::Value* plain_value() const override { return &plain_; }

private:
    platform::Value plain_;
};

/// A path that must not be shown. It is the real path: its text form, comparisons and hashing
/// see the real path (it compares equal to, and hashes like, the plain path); its mask is the
/// plain path "********".
class ConfidentialPath final : public platform::Object, public Confidential {
public:
    explicit ConfidentialPath(const platform::Path& path) : plain_(path) {}

    const platform::Path& path() const { return plain_.as_path(); }

    platform::Value hide() const override;
    std::string class_name() const override;
    std::string str() const override { return platform::os::path_to_utf8(path()); }
    std::string repr() const override;
    const platform::Value* plain_value() const override { return &plain_; }

private:
    platform::Value plain_;
};

/// Base of objects whose text form and whose mask's text form are both texts. A subclass overrides
/// either `hide` together with `str`, or `confidential_to_str` alone; overriding neither makes the
/// defaults call each other, which is detected and reported as std::logic_error.
class ConfidentialConvertibleToStr : public platform::Object, public Confidential {
public:
    /// Default: `confidential_to_str(true)`.
    platform::Value hide() const override;
    /// Default: the text form of `confidential_to_str(false)`.
    std::string str() const override;
    /// Default: `hide()` when `hide_values`, else this object itself.
    virtual platform::Value confidential_to_str(bool hide_values) const;
};

/// A text template filled with positional and named arguments: "{}" takes the next positional
/// argument, "{0}" the first, "{name}" a named one, ":spec" after the field gives a format
/// specification, "{{" and "}}" stand for single braces. Its text form uses the real arguments,
/// its mask the arguments passed through `hide_confidential`.
class ConfidentialFormat final : public ConfidentialConvertibleToStr {
public:
    ConfidentialFormat(std::string format, platform::Tuple args = {}, platform::Mapping kwargs = {});

    platform::Value confidential_to_str(bool hide_values) const override;
    std::string class_name() const override;
    std::string repr() const override;

private:
    std::string format_;
    platform::Tuple args_;
    platform::Mapping kwargs_;
};

/// Shorthands that wrap a new confidential object into a value.
platform::Value confidential_str(std::string text);
platform::Value confidential_path(const platform::Path& path);
platform::Value confidential_format(std::string format, platform::Tuple args = {}, platform::Mapping kwargs = {});

/// Fills a brace template (the syntax of `ConfidentialFormat`) with the given arguments.
/// Throws std::invalid_argument for a malformed template and std::out_of_range for a missing argument.
std::string format_template(std::string_view format, const std::vector<platform::Value>& args,
                            const platform::Mapping& kwargs);

/// A copy of `value` in which every confidential value is replaced by its mask: texts stay texts,
/// mappings keep their keys (never masked) and type, sequences their type, records are rebuilt with
/// masked fields, and a confidential container standing as an item is replaced by its mask (as the
/// root it is rebuilt with masked items). The input is never changed. Safe to call from any thread.
platform::Value hide_confidential(const platform::Value& value);

}  // namespace core::app

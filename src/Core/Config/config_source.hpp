#pragma once
// Where a configuration value came from: a file with line and column, or a describing text.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Value/object.hpp"

namespace core::config {

/// Base of the source descriptions. Sources are immutable and shared between tables.
class ConfigSource : public platform::Object {};

/// A source as it is kept in a source table; null means "source unknown".
using SourcePtr = std::shared_ptr<const ConfigSource>;

/// A source described by a text, such as "by default". Its text form is the text.
class TextConfigSource final : public ConfigSource {
public:
    explicit TextConfigSource(std::string text) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }

    std::string class_name() const override { return "Core.Config.TextConfigSource"; }
    std::string str() const override { return text_; }
    /// "TextConfigSource('...')".
    std::string repr() const override;
    /// Equal to another `TextConfigSource` with the same text.
    bool equals(const platform::Object& other) const override;
    std::size_t hash() const override;

private:
    std::string text_;
};

/// A value read from a file, optionally at a location (":line:column"). Its text form is "from "
/// and the path with the location, underlined in blue as a terminal hyperlink "editfile://...".
class FileConfigSource final : public ConfigSource {
public:
    explicit FileConfigSource(std::string path, std::optional<std::string> location = std::nullopt)
        : path_(std::move(path)), location_(std::move(location)) {}

    const std::string& path() const { return path_; }
    const std::optional<std::string>& location() const { return location_; }
    /// A copy of this source with another location.
    std::shared_ptr<const FileConfigSource> with_location(std::optional<std::string> location) const;

    std::string class_name() const override { return "Core.Config.FileConfigSource"; }
    std::string str() const override;
    /// "FileConfigSource(path='...', location='...')", the location only when there is one.
    std::string repr() const override;
    /// Equal to another `FileConfigSource` with the same path and location.
    bool equals(const platform::Object& other) const override;
    std::size_t hash() const override;

private:
    std::string path_;
    std::optional<std::string> location_;
};

/// The location text of a place given by zero-based numbers: ":" line ":" column, both from 1
/// (line 0, column 3 gives ":1:4").
std::string location_text(std::size_t line0, std::size_t column0);

/// Shorthands for shared sources; `file_source` takes the path's native text form.
SourcePtr text_source(std::string text);
SourcePtr file_source(const std::filesystem::path& path, std::optional<std::string> location = std::nullopt);

}  // namespace core::config

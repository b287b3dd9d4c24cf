/*
 * Implements the text forms, equality and hashing of the text and file sources, together with
 * helpers that build shared sources and location texts. Equality requires the same concrete type,
 * so a text source never equals a file source, and each hash combines the fields that equality
 * compares.
 */
#include "Core/Config/config_source.hpp"

#include <functional>

#include "Core/FileTools/path_text.hpp"
#include "Platform/Term/markup.hpp"

namespace core::config {

using core::filetools::quote_repr;

std::string TextConfigSource::repr() const { return "TextConfigSource(" + quote_repr(text_) + ")"; }

bool TextConfigSource::equals(const platform::Object& other) const {
    // Both classes are final, so the cast succeeds only for the same kind of source.
    const auto* o = dynamic_cast<const TextConfigSource*>(&other);
    return o != nullptr && o->text_ == text_;
}

std::size_t TextConfigSource::hash() const { return std::hash<std::string>()(text_); }

std::shared_ptr<const FileConfigSource> FileConfigSource::with_location(std::optional<std::string> location) const {
    // Returns a new object with the same path, since a source is never changed.
    return std::make_shared<FileConfigSource>(path_, std::move(location));
}

std::string FileConfigSource::str() const {
    // What the markup "from [underline blue][link=editfile://{s}]{s}[/link][/]" shows, built from
    // spans: a link target cannot be escaped in markup, and file names may hold brackets.
    const std::string place = path_ + location_.value_or("");
    platform::term::Style style = platform::term::resolve_style("underline blue");
    style.link = "editfile://";
    // Bytes below 0x20 and DEL are dropped from the link target only; the visible span keeps the
    // place whole.
    for (const char c : place)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) style.link += c;  // nothing that ends the sequence
    return platform::term::render_spans({{"from ", {}}, {place, style}});
}

std::string FileConfigSource::repr() const {
    std::string text = "FileConfigSource(path=" + quote_repr(path_);
    // The location part is written only when it is present.
    if (location_) text += ", location=" + quote_repr(*location_);
    return text + ")";
}

bool FileConfigSource::equals(const platform::Object& other) const {
    const auto* o = dynamic_cast<const FileConfigSource*>(&other);
    return o != nullptr && o->path_ == path_ && o->location_ == location_;
}

std::size_t FileConfigSource::hash() const {
    // The shift keeps equal path and location hashes from cancelling to zero; a missing location
    // hashes like an empty one, though equality still tells the two apart.
    return std::hash<std::string>()(path_) ^ (std::hash<std::string>()(location_.value_or("")) << 1);
}

std::string location_text(std::size_t line0, std::size_t column0) {
    // Turns zero-based numbers into one-based ones: line0 11 and column0 15 give ":12:16".
    return ":" + std::to_string(line0 + 1) + ":" + std::to_string(column0 + 1);
}

SourcePtr text_source(std::string text) { return std::make_shared<TextConfigSource>(std::move(text)); }

SourcePtr file_source(const std::filesystem::path& path, std::optional<std::string> location) {
    // Stores the path's native text form, as FileConfigSource keeps its path as a string.
    return std::make_shared<FileConfigSource>(core::filetools::native_text(path), std::move(location));
}

}  // namespace core::config

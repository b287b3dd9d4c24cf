#pragma once
// Relative paths as the manifests and resource lists store them: a list of name components
// whose text form joins them with "/". Manifests are written on Windows, so text is parsed
// by Windows path rules on every platform ("\" and "/" both separate components).
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::filetools {

class RelPath;

/// One piece of a path given to `RelPath`: a text, a filesystem path or a `RelPath`.
class PathPiece {
public:
    PathPiece(std::string_view text) : text_(text) {}
    PathPiece(const char* text) : text_(text) {}
    PathPiece(const std::string& text) : text_(text) {}
    PathPiece(const std::filesystem::path& path);
    PathPiece(const RelPath& rel);

    /// The piece as UTF-8 text (a `RelPath` gives its "/" form).
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

/// The parts of a path parsed by Windows rules: drive ("C:" or "\\server\share"), root ("\" or
/// empty) and the name components without empty and "." entries; ".." stays.
struct WindowsPathParts {
    std::string drive;
    std::string root;
    std::vector<std::string> components;

    /// Parses `pieces` joined as Windows joins paths: a piece with a root or another drive
    /// starts over.
    static WindowsPathParts parse(std::initializer_list<PathPiece> pieces);
    static WindowsPathParts parse(const std::vector<PathPiece>& pieces);

    /// The path with forward slashes, e.g. "C:/x", "//server/share/x", "a/b"; "." when empty.
    std::string as_posix() const;
    /// The debug form shown in errors: WindowsPath('C:/x').
    std::string repr() const;
};

/// A relative path: an ordered list of name components (possibly empty), never with a drive,
/// a root or a UNC prefix. Compared and hashed by its components, case-sensitively.
class RelPath {
public:
    /// The empty path, text form ".".
    RelPath() = default;
    /// Parses one piece. Throws std::invalid_argument "WindowsPath('...') is not a relative path"
    /// when it has a drive, a root or a UNC prefix.
    explicit RelPath(const PathPiece& piece) : RelPath(std::initializer_list<PathPiece>{piece}) {}
    /// Joins and parses several pieces, with the same check.
    explicit RelPath(std::initializer_list<PathPiece> pieces);
    explicit RelPath(const std::vector<PathPiece>& pieces);
    /// The components of the joined `pieces` that follow `relative_to`. The base must be a
    /// leading part of the path, compared without regard to case (drive and root included);
    /// otherwise throws std::invalid_argument. The components keep the path's case.
    RelPath(std::initializer_list<PathPiece> pieces, const PathPiece& relative_to);

    /// Builds the path from components as they are, without parsing; each must be a plain
    /// name (non-empty, no separator, not "."), else std::invalid_argument.
    static RelPath from_components(std::vector<std::string> components);

    const std::vector<std::string>& components() const { return components_; }
    bool empty() const { return components_.empty(); }

    /// The components joined by "/"; "." for the empty path.
    std::string str() const;
    /// The debug form RelPath('a/b').
    std::string repr() const;

    /// This path followed by the components of `other` (parsed as a `RelPath`).
    RelPath operator/(const RelPath& other) const;
    RelPath operator/(const PathPiece& other) const { return *this / RelPath(other); }

    std::size_t hash() const;
    friend bool operator==(const RelPath&, const RelPath&) = default;

private:
    static RelPath from_parts(const WindowsPathParts& parts);
    std::vector<std::string> components_;
};

/// `root` extended by the components of `rel`: the file a manifest entry names below `root`.
std::filesystem::path operator/(const std::filesystem::path& root, const RelPath& rel);

/// The components as a filesystem path relative to nothing ("." for the empty path).
std::filesystem::path to_path(const RelPath& rel);

struct RelPathHash {
    std::size_t operator()(const RelPath& p) const { return p.hash(); }
};

}  // namespace core::filetools

template <>
struct std::hash<core::filetools::RelPath> {
    std::size_t operator()(const core::filetools::RelPath& p) const { return p.hash(); }
};

/*
 * Parses path text by Windows rules and builds RelPath from the result. PathPiece turns each input
 * into UTF-8 text. parse_all parses every piece with split_drive and parse_one and merges them the
 * way Windows joins paths. RelPath's constructors then reject any drive or root through
 * from_parts, or strip a leading base. After that, str, repr, hash and joining work on the
 * component list alone.
 */
#include "Core/FileTools/rel_path.hpp"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

#include "Core/FileTools/path_text.hpp"

namespace core::filetools {

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

// Lowers only A to Z, so drive and base comparisons ignore case for ASCII letters and compare all
// other bytes exactly.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// Splits off the drive as Windows does: "C:" or the UNC prefix "\\server\share".
std::pair<std::string, std::string_view> split_drive(std::string_view p) {
    // For \\server\share\x the server ends at index 8 and the share at 14, so the drive is
    // \\server\share and the rest is \x.
    if (p.size() >= 2 && is_sep(p[0]) && is_sep(p[1])) {
        std::size_t server_end = 2;
        while (server_end < p.size() && !is_sep(p[server_end])) ++server_end;
        // No server name, or nothing after it, means no drive: \\server is parsed as a rooted path
        // with one component.
        if (server_end == p.size() || server_end == 2) return {"", p};
        std::size_t share_end = server_end + 1;
        while (share_end < p.size() && !is_sep(p[share_end])) ++share_end;
        if (share_end == server_end + 1) return {"", p};  // "\\server\\x": no share name
        std::string drive(p.substr(0, share_end));
        std::replace(drive.begin(), drive.end(), '/', '\\');
        return {drive, p.substr(share_end)};
    }
    // Any character followed by a colon at index 1 makes a drive; ab:c has none, so its colon
    // stays part of a name.
    if (p.size() >= 2 && p[1] == ':') return {std::string(p.substr(0, 2)), p.substr(2)};
    return {"", p};
}

WindowsPathParts parse_one(std::string_view text) {
    WindowsPathParts parts;
    auto [drive, rest] = split_drive(text);
    parts.drive = std::move(drive);
    if (!rest.empty() && is_sep(rest.front())) parts.root = "\\";
    // A UNC drive always comes with a root.
    if (parts.drive.size() > 2 && parts.root.empty()) parts.root = "\\";
    std::size_t i = 0;
    while (i < rest.size()) {
        std::size_t j = i;
        while (j < rest.size() && !is_sep(rest[j])) ++j;
        const std::string_view name = rest.substr(i, j - i);
        // Repeated separators give empty names, which are dropped along with "."; ".." is kept,
        // since nothing is normalised.
        if (!name.empty() && name != ".") parts.components.emplace_back(name);
        i = j + 1;
    }
    return parts;
}

// A rooted piece replaces what came before but keeps the earlier drive when it has none. A piece
// with the same drive, ignoring case, appends its components; another drive replaces; a plain
// piece appends. For example, C:\a then \b gives C:/b.
template <class Pieces>
WindowsPathParts parse_all(const Pieces& pieces) {
    WindowsPathParts acc;
    for (const PathPiece& piece : pieces) {
        WindowsPathParts next = parse_one(piece.text());
        if (!next.root.empty()) {
            if (next.drive.empty()) next.drive = acc.drive;
            acc = std::move(next);
        } else if (!next.drive.empty()) {
            if (ascii_lower(next.drive) == ascii_lower(acc.drive)) {
                acc.components.insert(acc.components.end(), next.components.begin(), next.components.end());
            } else {
                acc = std::move(next);
            }
        } else {
            acc.components.insert(acc.components.end(), next.components.begin(), next.components.end());
        }
    }
    return acc;
}

}  // namespace

PathPiece::PathPiece(const std::filesystem::path& path) : text_(path_to_utf8(path)) {}

PathPiece::PathPiece(const RelPath& rel) : text_(rel.str()) {}

WindowsPathParts WindowsPathParts::parse(std::initializer_list<PathPiece> pieces) { return parse_all(pieces); }

WindowsPathParts WindowsPathParts::parse(const std::vector<PathPiece>& pieces) { return parse_all(pieces); }

// The drive's backslashes become slashes and the root adds one slash, so \\server\share with its
// root prints as //server/share/.
std::string WindowsPathParts::as_posix() const {
    std::string out = drive;
    std::replace(out.begin(), out.end(), '\\', '/');
    if (!root.empty()) out += '/';
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) out += '/';
        out += components[i];
    }
    return out.empty() ? "." : out;
}

std::string WindowsPathParts::repr() const { return "WindowsPath(" + quote_repr(as_posix()) + ")"; }

RelPath RelPath::from_parts(const WindowsPathParts& parts) {
    // A UNC drive always brings a root, so this check rejects it as well.
    if (!parts.drive.empty() || !parts.root.empty()) {
        throw std::invalid_argument(parts.repr() + " is not a relative path");
    }
    RelPath rel;
    rel.components_ = parts.components;
    return rel;
}

RelPath::RelPath(std::initializer_list<PathPiece> pieces) {
    // Exactly one piece that already is a RelPath round-trips through its text form unchanged.
    *this = from_parts(WindowsPathParts::parse(pieces));
}

RelPath::RelPath(const std::vector<PathPiece>& pieces) { *this = from_parts(WindowsPathParts::parse(pieces)); }

RelPath::RelPath(std::initializer_list<PathPiece> pieces, const PathPiece& relative_to) {
    const WindowsPathParts path = WindowsPathParts::parse(pieces);
    const WindowsPathParts base = WindowsPathParts::parse({relative_to});
    // Path C:\Root\Sub\f.txt and base c:\root have equal drives once lowered, the same root and a
    // matching first component, so Sub/f.txt remains. Roots are compared exactly, so a
    // drive-relative base never matches a rooted path.
    const bool under =
        ascii_lower(path.drive) == ascii_lower(base.drive) && path.root == base.root &&
        base.components.size() <= path.components.size() &&
        std::equal(base.components.begin(), base.components.end(), path.components.begin(),
                   [](const std::string& a, const std::string& b) { return ascii_lower(a) == ascii_lower(b); });
    if (!under) throw std::invalid_argument(path.repr() + " is not in the subpath of " + base.repr());
    components_.assign(path.components.begin() + static_cast<std::ptrdiff_t>(base.components.size()),
                       path.components.end());
}

RelPath RelPath::from_components(std::vector<std::string> components) {
    for (const std::string& c : components) {
        if (c.empty() || c == "." || c.find_first_of("\\/") != std::string::npos) {
            throw std::invalid_argument("invalid path component " + quote_repr(c));
        }
    }
    RelPath rel;
    rel.components_ = std::move(components);
    return rel;
}

std::string RelPath::str() const {
    if (components_.empty()) return ".";
    std::string out;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (i > 0) out += '/';
        out += components_[i];
    }
    return out;
}

std::string RelPath::repr() const { return "RelPath(" + quote_repr(str()) + ")"; }

RelPath RelPath::operator/(const RelPath& other) const {
    // The components of other are already plain names, so they are appended without a check.
    RelPath joined = *this;
    joined.components_.insert(joined.components_.end(), other.components_.begin(), other.components_.end());
    return joined;
}

std::size_t RelPath::hash() const {
    // The hash is seeded with the count and mixes components in order, so equal paths always hash
    // alike, as equality needs.
    std::size_t h = components_.size();
    for (const std::string& c : components_) {
        h ^= std::hash<std::string>{}(c) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    }
    return h;
}

std::filesystem::path operator/(const std::filesystem::path& root, const RelPath& rel) {
    std::filesystem::path out = root;
    // Each component is converted from UTF-8 and appended on its own; since it holds no separator,
    // it adds exactly one level.
    for (const std::string& c : rel.components()) out /= utf8_to_path(c);
    return out;
}

std::filesystem::path to_path(const RelPath& rel) {
    // The empty path becomes "." rather than an empty filesystem path.
    if (rel.empty()) return ".";
    return std::filesystem::path() / rel;
}

}  // namespace core::filetools

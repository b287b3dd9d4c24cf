/*
 * Implements DirCursor::enter. The handles of the last path's directories are kept, and only the
 * components past the shared leading part are opened or made. Also holds fingerprint, which hashes
 * a FileIdentity into 64 bits, and split_parent, which splits a "/"-separated path.
 */
#include "Core/FileTools/dir_cursor.hpp"

namespace core::filetools {

DirCursor::DirCursor(std::filesystem::path root, Missing missing) : root_path_(std::move(root)), missing_(missing) {}

const DirHandle* DirCursor::enter(std::span<const std::string_view> components) {
    // The root is opened at the first call. In fail mode a failure is remembered in root_failed_,
    // so later calls return nullptr without trying again. In make mode it throws, and root_ stays
    // empty, so the next call tries again.
    if (!root_) {
        if (root_failed_) return nullptr;
        try {
            root_.emplace(root_path_);
        } catch (const std::filesystem::filesystem_error&) {
            if (missing_ == Missing::make) throw;
            root_failed_ = true;
            return nullptr;
        }
    }
    // Keep what the path shares with the last one.
    std::size_t same = 0;
    while (same < names_.size() && same < components.size() && names_[same] == components[same]) ++same;
    // Example: names_ {a, b, c} and components {a, x} give same = 1. The cursor keeps names_ {a}
    // and one handle, then opens x below dirs_[0].
    names_.resize(same);
    if (dirs_.size() > same) dirs_.erase(dirs_.begin() + static_cast<std::ptrdiff_t>(same), dirs_.end());
    // A component that failed is still among the shared ones.
    if (dirs_.size() < names_.size()) return nullptr;
    for (std::size_t i = same; i < components.size(); ++i) {
        const DirHandle& parent = i == 0 ? *root_ : dirs_[i - 1];
        names_.emplace_back(components[i]);
        if (missing_ == Missing::make) {
            try {
                dirs_.push_back(parent.make_subdirectory(components[i]));
            } catch (...) {
                // Keeps names_ and dirs_ the same length, so the failed name is not taken as
                // shared.
                names_.pop_back();  // the next path tries again
                throw;
            }
        } else {
            auto dir = parent.open_subdirectory(components[i]);
            if (!dir) return nullptr;
            dirs_.push_back(std::move(*dir));
        }
    }
    // No components means the root itself.
    return components.empty() ? &*root_ : &dirs_.back();
}

namespace {
// SplitMix64's finaliser: every bit of the input moves every bit of the output.
std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}
}  // namespace

std::uint64_t fingerprint(const FileIdentity& identity) {
    // Each field is xored into the running hash and mixed again, so the order of the fields
    // counts.
    std::uint64_t h = mix(identity.device + 0x9e3779b97f4a7c15ULL);
    h = mix(h ^ identity.inode);
    h = mix(h ^ static_cast<std::uint64_t>(identity.mtime_seconds));
    h = mix(h ^ static_cast<std::uint64_t>(identity.mtime_nanoseconds));
    // 0 is kept for no identity, so a hash of 0 becomes 1.
    return h == 0 ? 1 : h;
}

// Example: "a/b/c.txt" gives {"a", "b"} and filename "c.txt". A path with no slash gives no parts,
// and "a/" gives filename "". The views point into path, which must outlive them.
std::vector<std::string_view> split_parent(std::string_view path, std::string_view& filename) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', start)) {
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    filename = path.substr(start);
    return parts;
}

}  // namespace core::filetools

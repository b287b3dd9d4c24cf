#include "Core/Pack/private_temp_dir.hpp"

#include <algorithm>
#include <system_error>

#include "Core/FileTools/path_text.hpp"
#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Core/TextTools/join.hpp"
#include "Core/errors.hpp"
#include "Platform/Os/temp_dirs.hpp"

namespace core::pack {
namespace fs = std::filesystem;

namespace {

const core::logging::CallableMsgLoggerAdapter& temp_dir_logger() {
    static const core::logging::CallableMsgLoggerAdapter log = core::logging::getLogger("Core.Pack.private_temp_dir");
    return log;
}

// The places where this user's temporary directories may be: `parent`, or every place the
// system offers (a directory made by an earlier run may be in any of them).
std::vector<fs::path> temp_roots(const std::optional<fs::path>& parent) {
    if (parent) return {*parent};
    std::vector<fs::path> roots;
    for (const auto& candidate : platform::os::temp_dir_candidates()) {
        if (!candidate.path.empty() && std::find(roots.begin(), roots.end(), candidate.path) == roots.end())
            roots.push_back(candidate.path);
    }
    return roots;
}

// A new private directory in `parent`, or in the first of the system's places for temporary
// files where one can be made: a TMPDIR that is empty, missing, a file or read-only is passed
// over with a warning that names it. Where none serves, a user error names each place and why.
fs::path make_private_dir_somewhere(const std::optional<fs::path>& parent, std::string_view prefix) {
    if (parent) return detail::make_private_dir(*parent, prefix);
    std::vector<std::string> refusals;
    for (const auto& candidate : platform::os::temp_dir_candidates()) {
        const std::string place = candidate.origin == core::filetools::native_text(candidate.path)
                                      ? candidate.origin
                                      : candidate.origin + " (" + core::filetools::native_text(candidate.path) + ")";
        if (candidate.path.empty()) {
            refusals.push_back(candidate.origin + " is set to nothing");
            continue;
        }
        try {
            fs::path dir = detail::make_private_dir(candidate.path, prefix);
            if (!refusals.empty()) {
                temp_dir_logger().warning("%s", platform::Value("Temporary files go to " + place + ": " +
                                                                core::texttools::join("; ", refusals)));
            }
            return dir;
        } catch (const fs::filesystem_error& e) {
            refusals.push_back(place + " cannot be used: " + e.code().message());
        }
    }
    throw core::UserError("Cannot make a temporary directory: " + core::texttools::join("; ", refusals));
}

}  // namespace

PrivateTempDir::PrivateTempDir(std::string_view prefix, const std::optional<fs::path>& parent) {
    // A process that cleans up stale directories may hold the lock of a new one for a moment
    // before its maker takes it, and then removes it; such a directory is given up for another.
    for (int attempt = 0;; ++attempt) {
        const fs::path dir = make_private_dir_somewhere(parent, prefix);
        std::optional<core::filetools::LockFile> lock;
        try {
            lock = core::filetools::LockFile::try_lock(dir / LOCK_FILE_NAME);
        } catch (const fs::filesystem_error&) {
            detail::remove_tree(dir);
            if (attempt >= 3) throw;
            continue;
        }
        if (lock) {
            lock_ = std::move(lock);
            path_ = dir;
            return;
        }
        // Taken by a process that removes it as stale: it goes with that one.
        if (attempt >= 3)
            throw fs::filesystem_error("cannot take the lock of a new directory", dir / LOCK_FILE_NAME,
                                       std::make_error_code(std::errc::resource_unavailable_try_again));
    }
}

PrivateTempDir::~PrivateTempDir() {
    // Windows removes no open file, so the lock goes first.
    lock_.reset();
    detail::remove_tree(path_);
}

std::vector<fs::path> remove_stale_temp_dirs(std::string_view prefix, const std::optional<fs::path>& parent) {
    std::vector<fs::path> removed;
    for (const fs::path& root : temp_roots(parent)) {
        const std::vector<fs::path> here = detail::remove_stale_temp_dirs_in(root, prefix);
        removed.insert(removed.end(), here.begin(), here.end());
    }
    return removed;
}

namespace detail {

std::vector<fs::path> remove_stale_temp_dirs_in(const fs::path& root, std::string_view prefix) {
    std::vector<fs::path> removed;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path dir = it->path();
        const std::string name = core::filetools::path_to_utf8(dir.filename());
        if (name.size() <= prefix.size() || !name.starts_with(prefix) || !detail::is_own_directory(dir)) continue;
        std::error_code entry_ec;
        const fs::path lock_path = dir / PrivateTempDir::LOCK_FILE_NAME;
        if (!fs::is_regular_file(fs::symlink_status(lock_path, entry_ec))) continue;
        std::optional<core::filetools::LockFile> lock;
        try {
            lock = core::filetools::LockFile::try_lock(lock_path);
        } catch (const fs::filesystem_error&) {
            continue;
        }
        // Held by another process: its maker is still at work.
        if (!lock) continue;
        // The lock is kept while the contents go, so that a maker that made the directory a
        // moment ago and has not locked it yet gives it up. Windows removes no open file, so
        // the lock file itself goes after it is released.
        detail::remove_tree(dir);
        lock.reset();
        if (fs::exists(fs::symlink_status(dir, entry_ec))) detail::remove_tree(dir);
        if (!fs::exists(fs::symlink_status(dir, entry_ec))) removed.push_back(dir);
    }
    return removed;
}

void remove_tree(const fs::path& dir) noexcept {
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!ec) return;
    // Read-only parts: the owner gets its rights back (on Windows the read-only attribute goes),
    // then the removal is tried once more. Links are not followed.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        if (it->is_symlink(entry_ec)) continue;
        const auto rights = it->is_directory(entry_ec) ? fs::perms::owner_all : fs::perms::owner_write;
        fs::permissions(it->path(), rights, fs::perm_options::add, entry_ec);
    }
    fs::remove_all(dir, ec);
}

}  // namespace detail

}  // namespace core::pack

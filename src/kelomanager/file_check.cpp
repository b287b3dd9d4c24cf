#include "kelomanager/file_check.hpp"

#include <string>
#include <system_error>
#include <unordered_set>

#include "Core/FileTools/file_times.hpp"
#include "Core/interrupt.hpp"
#include "kelomanager/extract_log.hpp"
#include "kelomanager/local_time.hpp"
#include "velkor/detail/vq/progress_ctx.hpp"

namespace kelomanager {
namespace fs = std::filesystem;

namespace {

// Directories below the root found to be real directories, so that each is looked at once.
class ParentCheck {
public:
    explicit ParentCheck(fs::path root) : root_(std::move(root)) {}

    bool parents_are_directories(const core::filetools::RelPath& rel) {
        fs::path dir = root_;
        std::string key;
        const auto& parts = rel.components();
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            dir /= parts[i];
            key += parts[i] + "/";
            if (good_.contains(key)) continue;
            std::error_code ec;
            if (!fs::is_directory(fs::symlink_status(dir, ec))) return false;
            good_.insert(key);
        }
        return true;
    }

private:
    fs::path root_;
    std::unordered_set<std::string> good_;
};

bool is_bad(const GetFileInfo& get_file_info, ParentCheck& parents, const fs::path& root,
            const core::filetools::RelPath& rel, const FileInfo& expected) {
    const fs::path path = root / rel;
    std::error_code ec;
    // A symbolic link is replaced rather than trusted, even one pointing at a good file.
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return true;
    if (!parents.parents_are_directories(rel)) return true;
    const auto size = fs::file_size(path, ec);
    if (ec || static_cast<std::int64_t>(size) != expected.size) return true;
    try {
        return get_file_info(path).hash != expected.hash;
    } catch (const fs::filesystem_error&) {
        return true;  // unreadable: decompressing it again is the remedy
    }
}

}  // namespace

void files_to_be_decompressed(const FileInfos& infos, const fs::path& root,
                              const std::function<void(const FileInfos::Entry&)>& bad) {
    inform("Checking existing files...");
    const GetFileInfo get_file_info;
    ParentCheck parents(root);
    platform::term::ProgressSettings settings;
    settings.transient = true;
    const auto bar = vq::progress_ctx("Getting file info...", static_cast<std::int64_t>(infos.size()), settings);
    for (const auto& entry : infos) {
        core::check_interrupt();
        if (is_bad(get_file_info, parents, root, entry.first, entry.second)) bad(entry);
        bar.advance(1);
    }
}

FileInfos files_to_be_decompressed(const FileInfos& infos, const fs::path& root) {
    FileInfos bad;
    files_to_be_decompressed(infos, root, [&](const FileInfos::Entry& e) { bad.insert_or_assign(e.first, e.second); });
    return bad;
}

void set_file_mtime(const fs::path& path, const platform::DateTime& when) {
    core::filetools::set_file_mtime(path, platform::DateTime::from_unix_microseconds(instant_of(when), 0));
}

}  // namespace kelomanager

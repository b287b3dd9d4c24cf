#include "install-kelomanager/install.hpp"

#include <string>
#include <unordered_set>
#include <vector>

#include "Core/FileTools/copy_into_place.hpp"
#include "Core/FileTools/make_dirs_below.hpp"
#include "Core/FileTools/move_into_place.hpp"
#include "Core/FileTools/new_file.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/FileTools/replace_file.hpp"
#include "Core/interrupt.hpp"
#include "Core/resource_path.hpp"
#include "Platform/Text/byte_view.hpp"
#include "install-kelomanager/program_names.hpp"
#include "kelomanager/destination_lock.hpp"
#include "kelomanager/manifest_file.hpp"
#include "kelomanager/program_names.hpp"
#include "velkor/detail/vq/echo.hpp"

namespace install_kelomanager {
namespace fs = std::filesystem;
namespace {

using core::filetools::path_to_utf8;

void inform(const std::string& text) {
    base_logger().info("%s", platform::Value(text));
    vq::echo(platform::Value(text));
}

// A file of the installer's own unpacked payload is moved onto its final name where that gives
// the file a copy would (the same file system; not on Windows): one rename, atomic like the
// copy's. Anywhere else, and for the files of a development build, which stay where they are,
// it is copied into place.
void put_in_place(const fs::path& from, const fs::path& to, bool disposable) {
    if (disposable) {
        std::error_code not_moved;
        core::filetools::move_into_place(from, to, not_moved);
        if (!not_moved) return;
    }
    core::filetools::copy_into_place(from, to, core::check_interrupt);
}

// The version file goes in place like the copies: complete or not at all.
void write_version_file(const fs::path& dest, const std::string& version) {
    core::filetools::NewFile file(dest / core::filetools::detail::copy_temp_name());
    file.write(platform::byte_view(version));
    file.close();
    std::error_code ec;
    core::filetools::replace_file(file.path(), dest / VERSION_FILE_NAME, ec);
    if (ec) throw fs::filesystem_error("cannot move file into place", file.path(), dest / VERSION_FILE_NAME, ec);
    file.keep();
}

}  // namespace

core::logging::CallableMsgLoggerAdapter base_logger() { return core::logging::getLogger(PROG_NAME); }

fs::path get_bin_dir() { return core::get_resource_path(BIN_DIR_NAME) / KELOMANAGER_BINARIES_SUBDIR_NAME; }

void install_kelomanager(const fs::path& dest) {
    const fs::path source = get_bin_dir();
    // The unpacked payload of a packed installer is this run's own copy, removed when it ends.
    detail::install_from(source, dest, core::packed_resource_dir().has_value());
}

void detail::install_from(const fs::path& source, const fs::path& dest, bool disposable) {
    const fs::path manifest_path = source / kelomanager::MANIFEST_FILE_NAME;
    base_logger().debug("Reading manifest file %s", platform::Value(path_to_utf8(manifest_path)));
    const auto manifest = kelomanager::read_manifest_file<kelomanager::InstallerManifest>(manifest_path);

    fs::create_directories(dest);
    // One installation at a time: the holder of the lock knows that temporary files of the
    // copies' form in the directories it writes to are leftovers of a killed run, and removes them.
    const auto lock = kelomanager::lock_destination(dest, "installing into");
    std::unordered_set<std::string> swept;
    const auto sweep = [&](const fs::path& dir) {
        if (lock && swept.insert(path_to_utf8(dir)).second) core::filetools::remove_temp_leftovers(dir);
    };
    sweep(dest);
    const std::string app = "with " + manifest.parent_app + " " + manifest.app_version.full();
    const std::string manager = kelomanager::PROG_NAME;
    inform("Installing " + manager + " " + app + " in " + path_to_utf8(dest) + "...");
    for (const auto& entry : manifest.binaries) {
        core::check_interrupt();
        const core::filetools::RelPath rel = entry.rel_path();
        std::vector<std::string> dirs = rel.components();
        dirs.pop_back();
        core::filetools::make_dirs_below(dest, dirs);
        sweep((dest / rel).parent_path());
        put_in_place(source / rel, dest / rel, disposable);
    }
    write_version_file(dest, manifest.app_version.full());
    inform(manager + " " + app + " installed successfully.\nNow you can run " +
           path_to_utf8(dest / update_script_name()) + ".");
}

}  // namespace install_kelomanager

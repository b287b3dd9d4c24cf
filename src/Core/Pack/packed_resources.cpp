/*
 * Implements the lazy unpacking the header describes. The constructor clears stale directories
 * and, for a packed program, registers unpacked_dir as the resource loader. unpacked_dir unpacks
 * once under the mutex and then keeps either the directory or a damaged-package failure. The
 * destructor resets the packed resource directory before it drops the temporary directory.
 */
#include "Core/Pack/packed_resources.hpp"

#include <stdexcept>

#include "Core/Pack/packed_payload.hpp"
#include "Core/Pack/stub_marker.hpp"
#include "Core/resource_path.hpp"
#include "Platform/Dirs/executable_path.hpp"

namespace core::pack {

bool PackedResources::this_program_packed() { return this_program_is_packed(); }

PackedResources::PackedResources(std::string dir_prefix, std::optional<std::filesystem::path> program,
                                 std::optional<std::filesystem::path> temp_root, bool packed)
    : prefix_(std::move(dir_prefix)), program_(std::move(program)), temp_root_(std::move(temp_root)) {
    remove_stale_temp_dirs(prefix_, temp_root_);
    if (packed) core::set_packed_resource_loader([this] { return unpacked_dir(); });
}

PackedResources::~PackedResources() {
    core::detail::reset_packed_resource_dir();
    const std::lock_guard lock(mutex_);
    dir_.reset();
}

std::filesystem::path PackedResources::unpacked_dir() {
    const std::lock_guard lock(mutex_);
    // A damaged payload is remembered, so each later call rethrows the same error without reading
    // the file again.
    if (failure_) std::rethrow_exception(failure_);
    if (dir_) return dir_->path();
    // The program's own file is looked up on first use only, so a run that never asks for
    // resources never looks for it.
    if (!program_) program_ = platform::dirs::running_executable_path();
    if (!program_) throw std::runtime_error("Cannot find the running program's own file to unpack its payload");
    try {
        PackedPayload payload(*program_);
        dir_.emplace(prefix_, temp_root_);
        payload.unpack_into(dir_->path());
    } catch (const DamagedPackageError&) {
        dir_.reset();
        // Never read again: the same file would fail the same way.
        failure_ = std::current_exception();
        throw;
    } catch (...) {
        // A user break, a full disk: the directory goes on the way out.
        dir_.reset();
        throw;
    }
    return dir_->path();
}

}  // namespace core::pack

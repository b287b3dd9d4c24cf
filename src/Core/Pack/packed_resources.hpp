#pragma once
// The packed resources of the running program, from the start of main() to its end.
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "Core/Pack/private_temp_dir.hpp"

namespace core::pack {

/// Made at the start of main(), before anything asks for the program's resources, and kept to
/// its end. Removes what earlier runs of the program that were killed left in the temporary
/// directory. When this program is a packed executable, the first `core::get_resource_path`
/// checks the payload of the program's own file and unpacks it into a private temporary
/// directory (`PrivateTempDir`), which becomes the resource directory; nothing is read before,
/// so help costs nothing. A damaged payload is a DamagedPackageError (a user error) at that
/// call, and so at every later one. When this object ends (after success, an error or a user
/// break, which all unwind to main), the directory is removed. A plain program (a development
/// build) keeps the source-tree layout of `get_resource_path`.
class PackedResources {
public:
    /// `dir_prefix`: the beginning of the names of this program's temporary directories (the
    /// program's name and "-"). `program`: the program's own file (default: the running
    /// executable); `temp_root`: where the directories go (default: the system's temporary
    /// directory); both are there for tests.
    explicit PackedResources(std::string dir_prefix, std::optional<std::filesystem::path> program = {},
                             std::optional<std::filesystem::path> temp_root = {}, bool packed = this_program_packed());
    ~PackedResources();
    PackedResources(const PackedResources&) = delete;
    PackedResources& operator=(const PackedResources&) = delete;

    /// Checks and unpacks the payload on the first call and returns the directory.
    std::filesystem::path unpacked_dir();

    /// Whether the running program is a packed executable.
    static bool this_program_packed();

private:
    std::string prefix_;
    std::optional<std::filesystem::path> program_;
    std::optional<std::filesystem::path> temp_root_;
    std::mutex mutex_;
    std::optional<PrivateTempDir> dir_;
    std::exception_ptr failure_;
};

}  // namespace core::pack

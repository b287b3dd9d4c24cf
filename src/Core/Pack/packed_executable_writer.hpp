#pragma once
// Making a packed executable: a program that carries a directory's files as its payload.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace core::pack {

struct PackedExecutable {
    std::uint64_t payload_size = 0;
    std::size_t files = 0;
};

/// Writes `output`: a copy of `program` (a program made for packing, not yet packed) marked as
/// packed, then its payload, an uncompressed tar of every regular file below `content_dir`
/// (links to files count as files) as members `member_dir`/<relative path>, in the order of
/// their path components, and then the footer that locates and seals the payload. Members keep
/// their file's modification time to the nanosecond and its permission class (0755 or 0644,
/// without the write bits for a read-only file). `output` is written under a temporary name
/// beside it and renamed into place when complete, with mode 0755. Throws std::runtime_error
/// (std::filesystem::filesystem_error for the system's refusals) naming what failed.
PackedExecutable write_packed_executable(const std::filesystem::path& program, const std::filesystem::path& content_dir,
                                         const std::string& member_dir, const std::filesystem::path& output);

}  // namespace core::pack

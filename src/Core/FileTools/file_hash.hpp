#pragma once
// File digests: a file's contents streamed through one reusable 128 KiB buffer into a digest
// made by the digest factory.
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "Core/FileTools/raw_file.hpp"
#include "Core/digest.hpp"

namespace core::filetools {

/// Size of the one read buffer of every hashing call.
inline constexpr std::size_t HASH_BUFFER_SIZE = 131072;
/// The algorithm of the manifests.
inline constexpr std::string_view DEFAULT_HASH_ALGORITHM = "xxh64";

/// The lowercase hexadecimal digest `algorithm` of `data` followed by the whole contents of
/// `path`. `usedforsecurity` goes to the platform's digests and is ignored by the xxHash family.
/// Throws std::invalid_argument for an unknown algorithm and std::filesystem::filesystem_error
/// when the file cannot be opened or read (the file is closed either way).
std::string file_hash(const std::filesystem::path& path, std::string_view algorithm = DEFAULT_HASH_ALGORITHM,
                      std::span<const std::byte> data = {}, bool usedforsecurity = false);

/// Feeds the whole contents of `path`, read without a buffering layer, to `digest`.
void update_hash_with_file(Digest& digest, const std::filesystem::path& path);

/// Feeds `stream` to `digest` until a read returns 0 bytes or nothing, through one buffer of
/// HASH_BUFFER_SIZE bytes that the digest reads in place.
void update_hash_with_stream(Digest& digest, ByteReader& stream);
/// The same through the caller's `buffer`, for loops over many files that keep one buffer.
void update_hash_with_stream(Digest& digest, ByteReader& stream, std::span<std::byte> buffer);

}  // namespace core::filetools

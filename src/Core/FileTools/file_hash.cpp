/*
 * Hashes a file in three steps. A digest is built from the factory with the prefix data, the
 * file's bytes are streamed into it through a reusable buffer until the reader reports end or no
 * data, and the hex digest is returned.
 */
#include "Core/FileTools/file_hash.hpp"

#include <memory>

namespace core::filetools {

std::string file_hash(const std::filesystem::path& path, std::string_view algorithm, std::span<const std::byte> data,
                      bool usedforsecurity) {
    const std::unique_ptr<Digest> digest =
        new_digest(algorithm, data, DigestOptions{.usedforsecurity = usedforsecurity});
    update_hash_with_file(*digest, path);
    return digest->hexdigest();
}

void update_hash_with_file(Digest& digest, const std::filesystem::path& path) {
    // The file closes when it leaves scope, also when a read throws.
    RawFile file(path);
    update_hash_with_stream(digest, file);
}

void update_hash_with_stream(Digest& digest, ByteReader& stream) {
    // Left uninitialised: every byte handed on was just read into it.
    const auto buffer = std::make_unique_for_overwrite<std::byte[]>(HASH_BUFFER_SIZE);
    update_hash_with_stream(digest, stream, std::span<std::byte>(buffer.get(), HASH_BUFFER_SIZE));
}

void update_hash_with_stream(Digest& digest, ByteReader& stream, std::span<std::byte> buffer) {
    for (;;) {
        const std::optional<std::size_t> n = stream.readinto(buffer);
        // Either zero bytes or no value ends the loop, so a stream with nothing available stops
        // instead of spinning.
        if (!n || *n == 0) return;
        digest.update(std::span<const std::byte>(buffer.first(*n)));
    }
}

}  // namespace core::filetools

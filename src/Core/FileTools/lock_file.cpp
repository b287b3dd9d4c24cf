/*
 * Moves hand the handle over and leave -1 behind, which release() skips, so only one object ever
 * frees a handle.
 */
#include "Core/FileTools/lock_file.hpp"

#include <utility>

namespace core::filetools {

LockFile::LockFile(LockFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

LockFile::~LockFile() { release(); }

}  // namespace core::filetools

#pragma once
// For tests: a file that cannot be deleted while the guard lives but can still be appended to,
// as a log file is that another program holds open on Windows.
#include <cstdint>
#include <filesystem>
#include <string>

namespace test_support {

class UndeletableFile {
public:
    /// `path` must exist. On POSIX the file is made append-only (which needs the privilege to
    /// change file attributes and a file system that has them); on Windows it is held open
    /// without sharing deletion.
    explicit UndeletableFile(const std::filesystem::path& path);
    ~UndeletableFile();
    UndeletableFile(const UndeletableFile&) = delete;
    UndeletableFile& operator=(const UndeletableFile&) = delete;

    /// Empty when the file is undeletable now, else why it could not be made so.
    const std::string& failure() const { return failure_; }

private:
    std::filesystem::path path_;
    std::string failure_;
    std::intptr_t handle_ = -1;  // the descriptor or handle that keeps the state
};

}  // namespace test_support

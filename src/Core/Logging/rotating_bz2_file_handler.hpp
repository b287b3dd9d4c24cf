#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Logging/file_handler.hpp"

namespace core::logging {

/// Writes every record both to a plain file F and, compressed, to F.bz2; rotates by the size
/// of the plain file and keeps the history as F.bz2.1.bz2 (newest) ... F.bz2.N.bz2.
/// Each record is formatted once and the same text goes to both files. The compressed file is
/// readable by bzip2 tools after every record, even when the process is killed (Bz2LogStream);
/// a file moved into the history is rewritten as one stream, which makes it much smaller.
class RotatingBz2FileHandler : public platform::logging::RotatingFileHandler {
public:
    /// `maxBytes` 0 never rotates; above 0 the compressed file is always appended to. Without
    /// `delay` both files open now, with it at the first record.
    explicit RotatingBz2FileHandler(const std::filesystem::path& filename, std::string mode = "a",
                                    std::int64_t maxBytes = 0, int backupCount = 0,
                                    std::optional<std::string> encoding = std::nullopt, bool delay = false);
    ~RotatingBz2FileHandler() override;

    /// Rotated names get ".bz2" appended: F.bz2.1 becomes F.bz2.1.bz2.
    std::filesystem::path rotation_filename(const std::filesystem::path& default_name) const override;
    /// The plain file F.
    const std::filesystem::path& plain_filename() const { return plain_filename_; }

protected:
    std::shared_ptr<platform::logging::LogStream> open_stream() override;
    void close_stream() override;
    bool shouldRollover(platform::logging::LogRecord& record) override;
    void doRollover() override;
    void emit(platform::logging::LogRecord& record) override;

private:
    bool needs_rollover(const std::string& text) const;

    std::filesystem::path plain_filename_;
    std::string plain_mode_;
    std::shared_ptr<platform::logging::LogStream> plain_;
};

}  // namespace core::logging

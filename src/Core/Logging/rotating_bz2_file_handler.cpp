#include "Core/Logging/rotating_bz2_file_handler.hpp"

#include "Core/Logging/bz2_log_stream.hpp"
#include "Platform/Logging/percent_format.hpp"

namespace core::logging {
namespace fs = std::filesystem;
namespace pl = platform::logging;

namespace {
fs::path with_suffix(fs::path p, const char* suffix) {
    p += suffix;
    return p;
}
}  // namespace

RotatingBz2FileHandler::RotatingBz2FileHandler(const fs::path& filename, std::string mode, std::int64_t maxBytes,
                                               int backupCount, std::optional<std::string> encoding, bool delay)
    : RotatingFileHandler(DeferOpen{}, with_suffix(filename, ".bz2"), mode, maxBytes, backupCount, std::move(encoding),
                          delay),
      plain_filename_(fs::absolute(filename)),
      plain_mode_(std::move(mode)) {
    if (!delay) open();
}

RotatingBz2FileHandler::~RotatingBz2FileHandler() = default;

fs::path RotatingBz2FileHandler::rotation_filename(const fs::path& default_name) const {
    return with_suffix(default_name, ".bz2");
}

std::shared_ptr<pl::LogStream> RotatingBz2FileHandler::open_stream() {
    // The plain file first, as the compressed one is what marks the pair as open.
    plain_ = std::make_shared<pl::FileLogStream>(plain_filename_, plain_mode_);
    try {
        return std::make_shared<Bz2LogStream>(baseFilename(), mode());
    } catch (...) {
        plain_.reset();
        throw;
    }
}

void RotatingBz2FileHandler::close_stream() {
    plain_.reset();
    RotatingFileHandler::close_stream();
}

bool RotatingBz2FileHandler::needs_rollover(const std::string& text) const {
    // An empty plain file is never rotated: a record larger than maxBytes must not push real history out.
    if (maxBytes() <= 0 || !plain_ || plain_->size() == 0) return false;
    return plain_->size() + pl::code_point_count(text) >= static_cast<std::uint64_t>(maxBytes());
}

bool RotatingBz2FileHandler::shouldRollover(pl::LogRecord& record) {
    if (!is_open()) open();
    return needs_rollover(format(record) + "\n");
}

void RotatingBz2FileHandler::doRollover() {
    close_stream();
    std::error_code ec;
    fs::remove(plain_filename_, ec);
    shift_backups();
    // History is no longer appended to: one stream instead of one per record saves most of its size.
    if (backupCount() > 0) compact_bz2_file(rotation_filename(pl::numbered_name(baseFilename(), 1)));
    if (!delay()) open();
}

void RotatingBz2FileHandler::emit(pl::LogRecord& record) {
    if (!is_open()) open();
    // Formatted once: both files get the same text, an attached error's trace included.
    const std::string text = format(record) + "\n";
    if (needs_rollover(text)) {
        doRollover();
        if (!is_open()) open();
    }
    stream_->write(text);
    plain_->write(text);
}

}  // namespace core::logging

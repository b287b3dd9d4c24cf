#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Core/Logging/rotation_components.hpp"
#include "Platform/Logging/interval_rotating_file_handler.hpp"

namespace core::logging {

/// The facility's time rotation with compressed history: for a base file "B.R" (B is the name
/// up to its first full stop) the file of an ended interval T becomes "B.T.R" plus the
/// compressor's extension ("Name.log" -> "Name.2013-01-12.log.bz2").
class TimedRotatingFileHandler : public platform::logging::IntervalRotatingFileHandler {
public:
    /// `compression` and `line_processor` are configuration values for `compressor_creator`
    /// and `logging_config_object`; `atTime` a time of day for daily and weekly rotation.
    TimedRotatingFileHandler(const std::filesystem::path& filename, const platform::Value& compression = {},
                             const platform::Value& line_processor = {},
                             std::optional<platform::logging::TimeOfDay> atTime = std::nullopt, std::string when = "h",
                             int interval = 1, int backupCount = 0, std::optional<std::string> encoding = std::nullopt,
                             bool delay = false, bool utc = false);

    /// The rotated name for a time suffix, without the compressor's extension.
    std::filesystem::path rotated_name(const std::string& time_suffix) const;
    const Compressor& compressor() const { return *compressor_; }

protected:
    void do_rollover() override;
    std::vector<std::filesystem::path> files_to_delete() const override;

private:
    std::unique_ptr<Compressor> compressor_;
    LineProcessor line_processor_;
    std::string base_;  // B
    std::string rest_;  // R
};

}  // namespace core::logging

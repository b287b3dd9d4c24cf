#pragma once
// The components the time-rotating handler hands its work to: time-of-day parsing, the
// compressors of rotated files and the line processors applied while compressing.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Logging/interval_rotating_file_handler.hpp"
#include "Platform/Value/value.hpp"

namespace core::logging {

/// Turns "HH:MM" or "HH:MM:SS" into a time of day; throws std::invalid_argument otherwise.
platform::logging::TimeOfDay parse_time(std::string_view text);

/// Changes each line of a rotated file while it is compressed (the line without its line break).
using LineProcessor = std::function<std::string(std::string_view line)>;

/// Writes a rotated file under its new name.
class Compressor {
public:
    virtual ~Compressor() = default;
    /// What the compressor appends to a destination name (".bz2", or empty).
    virtual std::string ext() const = 0;
    /// Writes the content of `source` (each line through `line_processor` when given) to `dest`
    /// followed by `ext()`, then removes `source`. On failure `source` stays and no partial
    /// destination is left.
    virtual void compress(const std::filesystem::path& source, const std::filesystem::path& dest,
                          const LineProcessor& line_processor) const = 0;
};

/// The constructor of the compressor named by `compression`: absent (null), "bz2" or "bzip2"
/// give bzip2 (".bz2"); "none", "" or false keep the text as it is (no extension). Throws
/// std::invalid_argument for any other value.
std::function<std::unique_ptr<Compressor>()> compressor_creator(const platform::Value& compression);

/// The line processor configured by `value`: absent (null) gives none (an empty function);
/// "strip_ansi" removes ANSI sequences from every line. Throws std::invalid_argument otherwise.
LineProcessor logging_config_object(const platform::Value& value);

}  // namespace core::logging

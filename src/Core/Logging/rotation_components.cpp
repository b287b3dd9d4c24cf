/*
 * Turns configuration values into rotation pieces: a time of day from "HH:MM[:SS]", a factory of
 * Compressor objects from a compression setting, and a per-line rewrite from a processor setting.
 * Both compressors read the rotated file whole, pass each line through the optional LineProcessor,
 * write the result beside the destination and rename it into place, and remove the source only
 * after that. The plain compressor just renames when there is no processor.
 */
#include "Core/Logging/rotation_components.hpp"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "Core/FileTools/with_suffix.hpp"
#include "Core/Logging/bz2_log_stream.hpp"
#include "Core/TextTools/strip.hpp"
#include "Platform/Os/open_file.hpp"
#include "Platform/Os/path_text.hpp"

namespace core::logging {
namespace fs = std::filesystem;
namespace {

// The rotated file, which only a regular file may be: anything else in its place is refused
// rather than waited for.
std::string read_all(const fs::path& p) {
    // Open and read failures both become a system_error naming the quoted path.
    std::error_code error;
    const platform::os::UniqueFile in(platform::os::open_regular_file(p, "rb", error));
    const auto fail = [&p](std::error_code reason) {
        throw std::system_error(reason, "cannot read " + platform::quote_text(platform::os::path_to_utf8(p)));
    };
    if (!in) fail(error);
    std::string text;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) text.append(buffer, n);
    // fread returning 0 can mean end of file or an error; ferror tells the two apart.
    if (std::ferror(in.get())) fail(std::error_code(errno, std::generic_category()));
    return text;
}

// Line breaks are kept as they were: "a\nb" gives lp("a") "\n" lp("b"), and "a\n" gives lp("a")
// "\n". Empty text gives empty output.
std::string process_lines(const std::string& text, const LineProcessor& lp) {
    if (!lp) return text;
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        out += lp(std::string_view(text).substr(start, stop - start));
        if (end == std::string::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

// Writes next to the destination and renames, so that a failure leaves no partial file.
void write_replacing(const fs::path& dest, const std::string& data) {
    const fs::path tmp = filetools::with_suffix(dest, ".tmp");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        // Flushed before the check so that buffered write failures show up in the stream state; on
        // failure the temp file is removed and dest is untouched.
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            throw std::runtime_error("cannot write " + platform::os::path_to_utf8(dest));
        }
    }
    fs::rename(tmp, dest);
}

class Bz2FileCompressor : public Compressor {
public:
    std::string ext() const override { return ".bz2"; }
    void compress(const fs::path& source, const fs::path& dest, const LineProcessor& lp) const override {
        // The extension goes after the whole name: dest app.log.bz2.1 becomes app.log.bz2.1.bz2.
        fs::path target = dest;
        target += ext();
        write_replacing(target, bz2_compress(process_lines(read_all(source), lp)));
        // The source is removed only after the compressed file is in place, so a failure keeps the
        // source.
        fs::remove(source);
    }
};

class PlainCompressor : public Compressor {
public:
    std::string ext() const override { return ""; }
    void compress(const fs::path& source, const fs::path& dest, const LineProcessor& lp) const override {
        if (!lp) {
            fs::rename(source, dest);
            return;
        }
        write_replacing(dest, process_lines(read_all(source), lp));
        fs::remove(source);
    }
};

}  // namespace

// Reads up to three fields of one or two digits, separated by ':'. "7:05" gives 7:05:00. "24:00",
// "12", "12:", "123:00" and "1:2:3:4" are all rejected.
platform::logging::TimeOfDay parse_time(std::string_view text) {
    int fields[3] = {0, 0, 0};
    int count = 0;
    std::size_t i = 0;
    bool ok = true;
    while (ok && count < 3) {
        std::size_t digits = 0;
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 2) {
            value = value * 10 + (text[i++] - '0');
            ++digits;
        }
        ok = digits > 0;
        fields[count++] = value;
        if (i == text.size() || !ok) break;
        ok = text[i++] == ':';
    }
    // When only two fields are given, seconds stay 0.
    ok = ok && i == text.size() && count >= 2 && fields[0] < 24 && fields[1] < 60 && fields[2] < 60;
    if (!ok) {
        throw std::invalid_argument("not a time of day: " + platform::quote_text(text) +
                                    " (expected HH:MM or HH:MM:SS)");
    }
    return platform::logging::TimeOfDay{fields[0], fields[1], fields[2]};
}

// null gives bz2; false, "" and "none" give plain files; "bz2" and "bzip2" give bz2. Anything
// else, including true, throws.
std::function<std::unique_ptr<Compressor>()> compressor_creator(const platform::Value& compression) {
    if (compression.is_null()) return [] { return std::make_unique<Bz2FileCompressor>(); };
    if ((compression.is_bool() && !compression.as_bool()) ||
        (compression.is_text() && (compression.as_text().empty() || compression.as_text() == "none"))) {
        return [] { return std::make_unique<PlainCompressor>(); };
    }
    if (compression.is_text() && (compression.as_text() == "bz2" || compression.as_text() == "bzip2")) {
        return [] { return std::make_unique<Bz2FileCompressor>(); };
    }
    throw std::invalid_argument("unknown compression " + compression.repr() + " (use 'bz2' or 'none')");
}

LineProcessor logging_config_object(const platform::Value& value) {
    // An empty LineProcessor leaves text unchanged in process_lines and makes PlainCompressor only
    // rename.
    if (value.is_null()) return {};
    if (value.is_text() && value.as_text() == "strip_ansi") {
        return [](std::string_view line) { return core::texttools::strip_ansi(line); };
    }
    throw std::invalid_argument("unknown line processor " + value.repr() + " (use 'strip_ansi')");
}

}  // namespace core::logging

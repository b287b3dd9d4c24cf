// A user's configuration file end to end: read_config_file never fails otherwise than with a user
// error; what it gives has one source per value, each in the file and on one of its lines, and it
// merges, formats and masks without failing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "Core/Config/config_files.hpp"
#include "Core/Config/config_format.hpp"
#include "Core/Config/config_operations.hpp"
#include "Core/errors.hpp"

#include <unistd.h>  // mkdtemp: the fuzz targets run on POSIX systems only

namespace {

namespace fs = std::filesystem;
using namespace core::config;

void check(bool condition) {
    if (!condition) std::abort();
}

// One file, rewritten for every input, in a directory of the fuzzer's own, removed at exit.
struct InputDir {
    fs::path dir;
    InputDir() {
        std::string name = (fs::temp_directory_path() / "fuzz-config-XXXXXX").string();
        check(mkdtemp(name.data()) != nullptr);
        dir = name;
    }
    ~InputDir() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

const fs::path& input_file() {
    static const InputDir dir;
    static const fs::path file = dir.dir / "input.yaml";
    return file;
}

void write_input(std::string_view bytes) {
    std::ofstream out(input_file(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    check(out.good());
}

void check_sources(const ConfigDict& config, std::size_t lines) {
    ensure_full_config_source(config);
    const FileConfigSource file(input_file().string());
    for (const auto& [path, source] : config.source()) {
        const auto* from = dynamic_cast<const FileConfigSource*>(source.get());
        check(from != nullptr && from->path() == file.path() && from->location().has_value());
        const std::string& location = *from->location();
        const std::size_t line = std::stoul(location.substr(1, location.find(':', 1) - 1));
        check(line >= 1 && line <= lines);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    write_input(bytes);
    ConfigDict config;
    try {
        config = read_config_file(input_file());
    } catch (const core::UserError&) {
        return 0;
    }
    std::size_t lines = 1;
    for (const char c : bytes) lines += c == '\n' || c == '\r' ? 1 : 0;
    check_sources(config, lines + 1);

    // Compared by their text, which shows every value with its source (a NaN equals no value).
    const std::string text = format_config(config);
    const ConfigDict merged = merge_configs(config, config);
    check(merged.source().size() == config.source().size());
    check_sources(merged, lines + 1);
    check(format_config(merged) == text);
    ConfigDict in_place(config, std::make_shared<SourceTable>(config.source()));
    update_config(in_place, ConfigDict());
    check(format_config(in_place) == text);
    check(format_config(hide_confidential_values(config)) == text);
    return 0;
}

/*
 * Reads YAML configuration files into ConfigDict values whose table gives each scalar leaf its
 * file and place. Text is read as a user text file and parsed as user YAML. config_of_document
 * then walks the parsed root with GetSourceLocations to fill a fresh table before the root is
 * taken out of the document. get_config merges every found file in search order with
 * update_config, so later files win.
 */
#include "Core/Config/config_files.hpp"

#include <string>

#include "Core/App/operation_context.hpp"
#include "Core/App/user_text_file.hpp"
#include "Core/App/user_yaml.hpp"
#include "Core/Config/config_operations.hpp"
#include "Core/Config/config_path.hpp"
#include "Core/Config/source_processors.hpp"
#include "Core/FileTools/path_text.hpp"
#include "Core/Logging/callable_msg_logger_adapter.hpp"
#include "Core/errors.hpp"

namespace core::config {

using core::app::operation_context;
using platform::Mapping;
using platform::Value;

namespace {

const core::logging::CallableMsgLoggerAdapter& config_files_logger() {
    static const core::logging::CallableMsgLoggerAdapter log = core::logging::getLogger("Core.Config.config_files");
    return log;
}

// Names the top-level kind for the not-a-mapping error; kinds without a case fall back to the
// value's type name.
std::string kind_of(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::List: return "a list";
        case Value::Kind::Text: return "a text";
        case Value::Kind::Bool: return "a boolean";
        case Value::Kind::Int:
        case Value::Kind::Float:
        case Value::Kind::Decimal: return "a number";
        case Value::Kind::DateTime: return "a date";
        default: return "a " + value.type_name();
    }
}

// The configuration of a document read from the file `filename`, which it takes the value of.
ConfigDict config_of_document(platform::yaml::Document& document, const std::filesystem::path& filename) {
    const Value& root = document.root();
    // A null root, as from empty text, only comments or a lone ~, gives an empty configuration
    // with an empty table.
    if (root.is_null()) return ConfigDict();
    if (!root.is_mapping()) {
        const platform::yaml::Mark at = document.root_mark();
        // Marks count from zero, so one is added to each to give the line and column users see.
        throw core::UserValueError("a configuration must be a mapping of keys to values, not " + kind_of(root) +
                                   " (line " + std::to_string(at.line + 1) + ", column " +
                                   std::to_string(at.column + 1) + ")");
    }
    // Every scalar leaf gets the file's source at its place, straight from the places the reader
    // kept: the table keeps them as numbers, and the configuration shares the document's containers.
    const auto source = std::make_shared<const FileConfigSource>(core::filetools::native_text(filename));
    auto table = std::make_shared<SourceTable>();
    GetSourceLocations read_places(document, source, *table);
    // The walk reads the places from the document before take_root hands the root over to the
    // configuration.
    process_dict(read_places, root);
    ConfigDict config(Mapping{}, std::move(table));
    config.set_entries(document.take_root());
    return config;
}

}  // namespace

ConfigDict parse_config_yaml(std::string_view text, const std::filesystem::path& filename) {
    platform::yaml::Document document = core::app::parse_user_yaml(text);
    return config_of_document(document, filename);
}

ConfigDict read_config_file(const std::filesystem::path& path, core::app::FileOwners owners) {
    std::string text = operation_context("reading configuration file", [&] {
        return core::app::read_user_text_file(path, std::nullopt, core::app::MAX_USER_TEXT_FILE_SIZE, owners);
    });
    return operation_context("parsing configuration YAML", [&] {
        platform::yaml::Document document = core::app::parse_user_yaml(text);
        // The values hold what they need of the text: a large file's places are taken without it.
        std::string().swap(text);
        return config_of_document(document, path);
    });
}

ConfigDict get_config(const SearchOrder& order) {
    // The merge starts from an empty configuration, so when no file is found the result is empty.
    ConfigDict config = set_config_source(Value(platform::Mapping{}), nullptr);
    for (const std::filesystem::path& file : find_config_files(order)) {
        config_files_logger().debug("Reading config from %s", file);
        const ConfigDict found = operation_context("reading config file " + core::filetools::native_text(file), [&] {
            return read_config_file(file, core::app::FileOwners::trusted);
        });
        // Each file is merged over what came before, so a later file's values win value by value.
        update_config(config, found);
    }
    return config;
}

}  // namespace core::config

/*
 * Provides the four shared path types, built with PathType: they differ only in whether the path
 * must exist and whether files or directories are allowed, and all of them require readability.
 * Each accessor builds its type once, on first call, in a function-local static and returns that
 * same instance to every caller.
 */
#include "Core/CmdLine/path_types.hpp"

namespace core::cmdline {
namespace {
std::shared_ptr<const platform::cli::ParamType> make(bool exists, bool file_okay, bool dir_okay) {
    return std::make_shared<const platform::cli::PathType>(platform::cli::PathType::Settings{
        .exists = exists, .file_okay = file_okay, .dir_okay = dir_okay, .readable = true});
}
}  // namespace

const std::shared_ptr<const platform::cli::ParamType>& FILE() {
    static const auto type = make(false, true, false);
    return type;
}
const std::shared_ptr<const platform::cli::ParamType>& DIR() {
    static const auto type = make(false, false, true);
    return type;
}
const std::shared_ptr<const platform::cli::ParamType>& EXISTING_FILE() {
    static const auto type = make(true, true, false);
    return type;
}
const std::shared_ptr<const platform::cli::ParamType>& EXISTING_DIR() {
    static const auto type = make(true, false, true);
    return type;
}

}  // namespace core::cmdline

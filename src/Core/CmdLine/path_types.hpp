#pragma once
// The four path parameter types: the value is the path exactly as typed.
#include <memory>

#include "Platform/Cli/types.hpp"

namespace core::cmdline {

/// May be missing; if it exists, it must not be a directory and must be readable.
const std::shared_ptr<const platform::cli::ParamType>& FILE();
/// May be missing; if it exists, it must not be a file and must be readable.
const std::shared_ptr<const platform::cli::ParamType>& DIR();
/// Must exist, must not be a directory, must be readable.
const std::shared_ptr<const platform::cli::ParamType>& EXISTING_FILE();
/// Must exist, must not be a file, must be readable.
const std::shared_ptr<const platform::cli::ParamType>& EXISTING_DIR();

}  // namespace core::cmdline

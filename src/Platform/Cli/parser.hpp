#pragma once
// The tokenizer: splits a command line into option values, positional values and the rest.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Cli/parameter.hpp"

namespace platform::cli {

class Context;

/// Reads `args` against `params`: long options ("--name", "--name=value"), clusters of
/// short options ("-dv", "-fVALUE"), "--" ending the options. Without interspersed
/// arguments (the context's setting) the first positional argument ends the options.
/// Positional arguments then fill the Arguments in order; the rest is returned in `rest`.
/// Throws NoSuchOption and BadOptionUsage.
ParsedArgs tokenize(Context& ctx, const std::vector<std::shared_ptr<Parameter>>& params, std::vector<std::string> args);

}  // namespace platform::cli

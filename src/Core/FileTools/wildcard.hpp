#pragma once
// File-name wildcards as Windows matches them: without regard to case.
#include <string_view>

namespace core::filetools {

/// Whether the file name `name` (UTF-8) matches `pattern`: "*" any run of characters, "?" one
/// character, "[abc]" / "[a-z]" one character of a set, "[!abc]" one character outside it; an
/// unclosed "[" is itself. Letters match without regard to ASCII case; a leading dot is an
/// ordinary character.
bool wildcard_match(std::string_view name, std::string_view pattern);

}  // namespace core::filetools

#pragma once
// The C library's character type, which libarchive converts member names through.

namespace core::app {

/// Makes the character type (LC_CTYPE) UTF-8 when the environment chose another one, such as
/// the plain "C" locale of a service or a build machine. Archive member names are UTF-8 text;
/// without this the tar writer cannot convert a name outside ASCII and fails on it. Nothing to
/// do on Windows, where the archive library converts names to UTF-16 itself.
void use_utf8_character_type();

}  // namespace core::app

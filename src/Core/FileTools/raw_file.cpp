/*
 * Asks the platform module about the open handle, so the file judged is the one opened.
 */
#include "Core/FileTools/raw_file.hpp"

#include "Platform/Os/file_trust.hpp"

namespace core::filetools {

std::optional<std::string> RawFile::why_untrusted() const { return platform::os::why_file_is_untrusted(handle_); }

}  // namespace core::filetools

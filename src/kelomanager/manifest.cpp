/*
 * Gives an archive type its manifest text; any value but Lzma yields "7zip".
 */
#include "kelomanager/manifest.hpp"

namespace kelomanager {

std::string_view archive_type_text(ArchiveType type) { return type == ArchiveType::Lzma ? "lzma" : "7zip"; }

}  // namespace kelomanager

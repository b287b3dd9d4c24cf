#pragma once
// Turning the bytes of a file a user wrote, in whatever encoding the editor used, into text.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Core/errors.hpp"

namespace core::app {

/// An encoding name that the registry does not know.
class UserLookupError : public UserError {
public:
    using UserError::UserError;
};

/// Bytes that cannot be decoded, or a byte order mark that the named encoding requires and the
/// bytes lack. The message is the decoder's: encoding, bytes, offset, line, column and reason.
class UserDecodeError : public UserError {
public:
    using UserError::UserError;
};

/// The UTF-8 text of a user's file with line feeds as line ends. The first rule that applies
/// decodes the bytes:
/// 1. a given (non-empty) `encoding`, by `decode_with_named_encoding`, inside the context
///    "decoding with {encoding} encoding";
/// 2. a byte order mark or zero-byte pattern (`decode_if_utf_encoding`), without a context;
/// 3. for a ".xml" file, the encoding of its XML declaration (`read_xml_encoding`), inside the
///    context "decoding with encoding {encoding} from XML header";
/// 4. `decode_with_unknown_encoding` with `system_encoding` (default: the system's preferred
///    encoding), inside the context "decoding with unknown encoding".
/// Then the one kind of line end of the text becomes a line feed; mixed line ends throw
/// UnambiguousNewlines. `filename` serves for its suffix only. Throws user errors only (chains
/// of "while ..." contexts ending in the cause), apart from running out of memory.
std::string decode_user_input_file_contents(const std::filesystem::path& filename, std::string_view contents,
                                            const std::optional<std::string>& encoding = std::nullopt,
                                            const std::optional<std::string>& system_encoding = std::nullopt);

/// Decodes with the encoding `name` names: the name is fixed (`fixed_bom_encoding_name`) and
/// looked up in the registry; the encodings with a byte order mark ("utf-8-sig", "utf-16",
/// "utf-32") take the encoding a mark at the start names instead (a file named "utf-16" that
/// starts with a UTF-8 mark is read as UTF-8); "utf-8-sig" requires a mark. Throws
/// UserLookupError "unknown encoding: '{name}'", UserDecodeError "missing expected BOM required
/// by encoding '{name}'" (the name as given), or UserDecodeError with the decoder's message.
std::string decode_with_named_encoding(std::string_view contents, std::string_view name);

/// Decodes without being told the encoding: ASCII when every byte is below 80; UTF-8 for the
/// suffixes ".xml", ".yaml" and ".json" when it decodes; on a system whose encoding is exactly
/// "cp1250", cp1250 when UTF-8 does not decode, or when every character outside ASCII of the
/// cp1250 reading is a Polish letter; UTF-8 when it decodes; last, strictly with
/// `system_encoding`, inside the context "decoding with system default encoding {system_encoding}".
std::string decode_with_unknown_encoding(const std::filesystem::path& filename, std::string_view contents,
                                         const std::string& system_encoding);

/// The text after a byte order mark, or the whole text when a zero-byte pattern matched, decoded
/// strictly with the encoding `detect_encoding_and_bom` finds; nothing when it finds none. Throws
/// UserDecodeError with the decoder's message.
std::optional<std::string> decode_if_utf_encoding(std::string_view contents);

/// The encoding declared in the XML declaration at the start of `contents`, or nothing. The whole
/// document is parsed in that encoding (`declared_xml_encoding`): throws UserDecodeError with the
/// XML parser's message (line, column, reason) when it rejects the document, which is not
/// well-formed or whose bytes do not fit the encoding it declares.
std::optional<std::string> read_xml_encoding(std::string_view contents);

/// The name with a final word "bom" (any letter case, only white space after it, and no letter,
/// digit or underscore just before it) replaced by "sig", the white space dropped: "UTF-8 BOM"
/// gives "UTF-8 sig" and "utf-8-bom" "utf-8-sig", while "utf8bom" and "utf_8_bom" stay.
std::string fixed_bom_encoding_name(std::string_view name);

/// Whether every byte is below 80 (hex); true for no bytes.
bool is_ascii(std::string_view contents);

}  // namespace core::app

#pragma once
// The encoding that an XML document declares in its XML declaration.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::text {

/// A document that the XML parser rejects. The message names the line and column (both from 1)
/// and the parser's reason: "XML error at line 1, column 7: XML declaration not well-formed".
class XmlError : public std::runtime_error {
public:
    XmlError(std::string reason, std::size_t line, std::size_t column);
    const std::string& reason() const { return reason_; }
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }

private:
    std::string reason_;
    std::size_t line_;
    std::size_t column_;
};

/// The encoding attribute of the XML declaration that begins `bytes`, as written ("windows-1250"),
/// or nothing when there is no declaration or it has no encoding. The whole document is parsed,
/// in the encoding it declares (UTF-8 without a declaration): besides expat's own encodings, the
/// registry's single-byte code pages and names of UTF-8, with a byte that the code page leaves
/// undefined malformed. Throws XmlError when the parser rejects the document: not well-formed, or
/// bytes that are not valid in the declared encoding, or a declared UTF-16 or UTF-32 whose
/// declaration was written in single bytes. An encoding the registry does not know is returned
/// without a check of the bytes, for the decoding to name.
std::optional<std::string> declared_xml_encoding(std::string_view bytes);

}  // namespace platform::text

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
/// or nothing when there is no declaration or it has no encoding. The bytes are given to an XML
/// parser as one final chunk, which stops at the declaration; a document without one is parsed
/// to its end. Throws XmlError when the parser rejects what it reads.
std::optional<std::string> declared_xml_encoding(std::string_view bytes);

}  // namespace platform::text

#include "Platform/Text/xml_declaration.hpp"

#include <expat.h>

#include <algorithm>
#include <memory>

#include <fmt/format.h>

namespace platform::text {

namespace {

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};
using Parser = std::unique_ptr<XML_ParserStruct, ParserDeleter>;

struct Declaration {
    XML_Parser parser = nullptr;
    bool seen = false;
    std::optional<std::string> encoding;
};

void XMLCALL on_declaration(void* user_data, const XML_Char*, const XML_Char* encoding, int) {
    auto& declaration = *static_cast<Declaration*>(user_data);
    declaration.seen = true;
    if (encoding != nullptr) declaration.encoding = encoding;
    // Nothing after the declaration matters; the parser reports the stop as an abort.
    XML_StopParser(declaration.parser, XML_FALSE);
}

}  // namespace

XmlError::XmlError(std::string reason, std::size_t line, std::size_t column)
    : std::runtime_error(fmt::format("XML error at line {}, column {}: {}", line, column, reason)),
      reason_(std::move(reason)),
      line_(line),
      column_(column) {}

std::optional<std::string> declared_xml_encoding(std::string_view bytes) {
    const Parser parser(XML_ParserCreate(nullptr));
    if (!parser) throw std::bad_alloc();
    Declaration declaration;
    declaration.parser = parser.get();
    XML_SetUserData(parser.get(), &declaration);
    XML_SetXmlDeclHandler(parser.get(), on_declaration);

    // The parser takes lengths as int: larger contents go in pieces, the last one final.
    constexpr std::size_t PIECE = 1 << 30;
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min(PIECE, bytes.size() - offset);
        const bool final_piece = offset + length == bytes.size();
        const XML_Status status = XML_Parse(parser.get(), bytes.data() + offset, static_cast<int>(length),
                                            final_piece ? XML_TRUE : XML_FALSE);
        // Once the declaration is read, whatever the parser says about the rest does not matter.
        if (declaration.seen) return declaration.encoding;
        if (status == XML_STATUS_ERROR) {
            const XML_Error code = XML_GetErrorCode(parser.get());
            throw XmlError(XML_ErrorString(code), static_cast<std::size_t>(XML_GetCurrentLineNumber(parser.get())),
                           static_cast<std::size_t>(XML_GetCurrentColumnNumber(parser.get())) + 1);
        }
        offset += length;
    } while (offset < bytes.size());
    return std::nullopt;
}

}  // namespace platform::text

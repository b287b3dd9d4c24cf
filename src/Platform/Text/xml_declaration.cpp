#include "Platform/Text/xml_declaration.hpp"

#include <expat.h>

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "Platform/Text/code_pages.hpp"
#include "Platform/Text/encoding.hpp"

namespace platform::text {

namespace {

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};
using Parser = std::unique_ptr<XML_ParserStruct, ParserDeleter>;

// What one parse learnt about the declared encoding.
struct Declaration {
    std::optional<std::string> encoding;
    // The declared encoding is one the registry does not know: decoding will say so.
    bool unknown = false;
    // The declared encoding is a name of UTF-8 that expat does not know ("utf8"): parse again
    // with expat's own UTF-8.
    bool utf8 = false;
    // The declared encoding cannot be what the bytes are in: UTF-16 or UTF-32 by a name that expat
    // does not know, where the declaration was read as single bytes.
    bool impossible = false;
};

void XMLCALL on_declaration(void* user_data, const XML_Char*, const XML_Char* encoding, int) {
    if (encoding != nullptr) static_cast<Declaration*>(user_data)->encoding = encoding;
}

// Fills `info` for the single-byte encodings of the registry, so that expat reads every byte in
// the declared encoding; a byte the code page leaves undefined is malformed.
void fill_single_byte_map(Encoding encoding, XML_Encoding& info) {
    for (int b = 0; b < 0x80; ++b) info.map[b] = b;
    for (int b = 0x80; b < 0x100; ++b) {
        const auto high = static_cast<std::size_t>(b - 0x80);
        switch (encoding) {
            case Encoding::Latin1: info.map[b] = b; break;
            case Encoding::Cp1250: info.map[b] = CP1250[high] == UNDEFINED ? -1 : CP1250[high]; break;
            case Encoding::Cp1252: info.map[b] = CP1252[high] == UNDEFINED ? -1 : CP1252[high]; break;
            default: info.map[b] = -1; break;  // ASCII
        }
    }
    info.data = nullptr;
    info.convert = nullptr;
    info.release = nullptr;
}

int XMLCALL on_unknown_encoding(void* handler_data, const XML_Char* name, XML_Encoding* info) {
    auto& declaration = *static_cast<Declaration*>(handler_data);
    const std::optional<Encoding> encoding = lookup_encoding(name);
    if (!encoding) {
        declaration.unknown = true;
        return XML_STATUS_ERROR;
    }
    switch (*encoding) {
        case Encoding::Ascii:
        case Encoding::Latin1:
        case Encoding::Cp1250:
        case Encoding::Cp1252: fill_single_byte_map(*encoding, *info); return XML_STATUS_OK;
        case Encoding::Utf8:
        case Encoding::Utf8Sig: declaration.utf8 = true; return XML_STATUS_ERROR;
        default: declaration.impossible = true; return XML_STATUS_ERROR;
    }
}

XmlError error_of(XML_Parser parser, XML_Error code) {
    return XmlError(XML_ErrorString(code), static_cast<std::size_t>(XML_GetCurrentLineNumber(parser)),
                    static_cast<std::size_t>(XML_GetCurrentColumnNumber(parser)) + 1);
}

// One parse of the whole of `bytes`, in `protocol_encoding` when given (which overrides the
// declaration), else in the encoding the document declares or UTF-8. False when the parse ended
// at a declared encoding that `declaration` records as unknown or as a name of UTF-8; throws
// XmlError for any other rejection.
bool parse_whole(std::string_view bytes, const char* protocol_encoding, Declaration& declaration) {
    const Parser parser(XML_ParserCreate(protocol_encoding));
    if (!parser) throw std::bad_alloc();
    XML_SetUserData(parser.get(), &declaration);
    XML_SetXmlDeclHandler(parser.get(), on_declaration);
    XML_SetUnknownEncodingHandler(parser.get(), on_unknown_encoding, &declaration);

    // The parser takes lengths as int: larger contents go in pieces, the last one final.
    constexpr std::size_t PIECE = 1 << 30;
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min(PIECE, bytes.size() - offset);
        const bool final_piece = offset + length == bytes.size();
        const XML_Status status = XML_Parse(parser.get(), bytes.data() + offset, static_cast<int>(length),
                                            final_piece ? XML_TRUE : XML_FALSE);
        if (status == XML_STATUS_ERROR) {
            const XML_Error code = XML_GetErrorCode(parser.get());
            if (code != XML_ERROR_UNKNOWN_ENCODING) throw error_of(parser.get(), code);
            if (declaration.impossible) throw error_of(parser.get(), XML_ERROR_INCORRECT_ENCODING);
            if (declaration.unknown || declaration.utf8) return false;
            throw error_of(parser.get(), code);
        }
        offset += length;
    } while (offset < bytes.size());
    return true;
}

}  // namespace

XmlError::XmlError(std::string reason, std::size_t line, std::size_t column)
    : std::runtime_error(fmt::format("XML error at line {}, column {}: {}", line, column, reason)),
      reason_(std::move(reason)),
      line_(line),
      column_(column) {}

std::optional<std::string> declared_xml_encoding(std::string_view bytes) {
    Declaration declaration;
    if (parse_whole(bytes, nullptr, declaration)) return declaration.encoding;
    // An encoding the registry does not know cannot be checked here; decoding names it.
    if (declaration.unknown) return declaration.encoding;
    // A name of UTF-8 that expat does not know: the document again, in expat's own UTF-8.
    Declaration again;
    parse_whole(bytes, "UTF-8", again);
    return declaration.encoding;
}

}  // namespace platform::text

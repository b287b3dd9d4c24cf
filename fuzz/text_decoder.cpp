// Bytes of a user's file into text: decode_user_input_file_contents never fails otherwise than
// with a user error, and what it gives is UTF-8; each decoder's strict and replacing forms agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "Core/App/user_text_decoding.hpp"
#include "Core/errors.hpp"
#include "Platform/Text/decoder.hpp"
#include "Platform/Text/utf8.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void check_decoders_agree(std::string_view bytes) {
    for (const platform::text::Encoding encoding : platform::text::all_encodings()) {
        const std::string replaced = platform::text::decode_replacing(encoding, bytes);
        check(platform::text::is_valid_utf8(replaced));
        try {
            check(platform::text::decode(encoding, bytes) == replaced);
        } catch (const platform::text::DecodeError& e) {
            check(replaced.find("\xEF\xBF\xBD") != std::string::npos);
            check(e.offset() < bytes.size() && !e.bytes().empty());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the file name, the named encoding and the system's encoding.
    static const char* const NAMES[] = {"a.txt", "a.yaml", "a.xml", "a.json"};
    static const char* const ENCODINGS[] = {nullptr,   nullptr,     nullptr,        nullptr,    "utf-8", "UTF-8 BOM",
                                            "utf-16",  "utf-32",    "cp1250",       "latin-1",  "ascii", "utf-16-be",
                                            "unknown", "utf_8_sig", "Windows-1252", "utf-32-le"};
    const std::uint8_t choice = data[0];
    const char* name = NAMES[choice & 3];
    const char* named = ENCODINGS[(choice >> 2) & 15];
    const std::optional<std::string> encoding = named ? std::optional<std::string>(named) : std::nullopt;
    const std::string system = (choice & 64) != 0 ? "cp1250" : "utf-8";
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    check_decoders_agree(bytes);
    try {
        // Line ends are not checked: LF CR pairs count as no line end, so "\n\r\r\n" becomes
        // "\n\r\n", which holds a CR LF again (a case of the decoding table).
        const std::string text = core::app::decode_user_input_file_contents(name, bytes, encoding, system);
        check(platform::text::is_valid_utf8(text));
    } catch (const core::UserError&) {}
    return 0;
}

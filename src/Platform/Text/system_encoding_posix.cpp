#include <langinfo.h>
#include <locale.h>

#include "Platform/Text/system_encoding.hpp"

namespace platform::text {

std::string preferred_encoding() {
    // The locale the environment asks for, whatever the process has set for itself.
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return "utf-8";
    const char* codeset = ::nl_langinfo_l(CODESET, locale);
    std::string name = codeset != nullptr ? codeset : "";
    ::freelocale(locale);
    // The C locale's character set; programs today read such systems' files as UTF-8.
    if (name.empty() || name == "ANSI_X3.4-1968") return "utf-8";
    return name;
}

}  // namespace platform::text

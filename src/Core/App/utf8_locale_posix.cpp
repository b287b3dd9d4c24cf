#include <langinfo.h>

#include <clocale>
#include <string_view>

#include "Core/App/utf8_locale.hpp"

namespace core::app {

void use_utf8_character_type() {
    if (std::string_view(nl_langinfo(CODESET)) == "UTF-8") return;
    // glibc has "C.UTF-8" built in; other systems usually have the second.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

}  // namespace core::app

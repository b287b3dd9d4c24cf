/*
 * Windows needs no change of locale, so this body is empty.
 */
#include "Core/App/utf8_locale.hpp"

namespace core::app {

void use_utf8_character_type() {}

}  // namespace core::app

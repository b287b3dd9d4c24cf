#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "Platform/Text/system_encoding.hpp"

namespace platform::text {

std::string preferred_encoding() { return "cp" + std::to_string(GetACP()); }

}  // namespace platform::text

#pragma once
// The value types declared, for headers that take or return them by reference only; their users
// include "Platform/Value/value.hpp".

namespace platform {

class Value;
class Mapping;
struct Tuple;
class Object;
class Decimal;
struct DateTime;
struct ValueHash;

}  // namespace platform

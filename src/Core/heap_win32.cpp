#include "Core/heap.hpp"

namespace core {

// The Windows heap gives large blocks back to the system as they are freed.
void return_large_blocks_to_system() {}

}  // namespace core

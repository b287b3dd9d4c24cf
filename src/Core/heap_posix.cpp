#include "Core/heap.hpp"

#include <cstdlib>  // defines __GLIBC__ with the C library of that name

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace core {

// glibc starts at 128 KiB but raises the threshold to the size of each large block freed, so that
// later ones come from its heap and stay there; setting it fixes it.
void return_large_blocks_to_system() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace core

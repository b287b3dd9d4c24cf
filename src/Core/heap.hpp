#pragma once
// How the C library's heap gives memory back to the system.

namespace core {

/// Has the C library take allocations of 128 KiB and more straight from the system and give
/// them straight back when freed, instead of keeping the largest freed ones in its heap for
/// later: a run that allocates and frees large buffers over and over (a decoder's blocks) then
/// holds only what it uses at a time. Where the C library has no such setting, nothing.
void return_large_blocks_to_system();

}  // namespace core

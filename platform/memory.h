// Large blocks of memory with a fixed alignment.
#pragma once

#include <cstddef>

namespace tolvak {

// A zeroed block whose address is a multiple of alignment (a power of two), or null when the memory is not
// there. Released with FreeAligned.
void* AllocateZeroedAligned(std::size_t alignment, std::size_t size);
void FreeAligned(void* block);

}  // namespace tolvak

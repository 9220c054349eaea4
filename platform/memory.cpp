#include "platform/memory.h"

#include <cstdlib>
#include <cstring>

namespace tolvak {

void* AllocateZeroedAligned(std::size_t alignment, std::size_t size) {
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  void* block = nullptr;
  if (posix_memalign(&block, alignment, size ? size : 1) != 0) return nullptr;
  std::memset(block, 0, size);
  return block;
}

void FreeAligned(void* block) { std::free(block); }

}  // namespace tolvak

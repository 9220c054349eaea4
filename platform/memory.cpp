#include "platform/memory.h"

#include <cstdint>
#include <cstdlib>

namespace tolvak {

namespace {

void* AlignUp(void* raw, std::size_t alignment) {
  auto address = reinterpret_cast<std::uintptr_t>(raw);
  return reinterpret_cast<void*>((address + alignment - 1) & ~(std::uintptr_t{alignment} - 1));
}

// calloc: large blocks come straight from the system as zero pages, so zeroing costs nothing until the
// pages are used, and a table is never written twice before its first use.
void* AllocateRaw(std::size_t alignment, std::size_t size) {
  std::size_t bytes = size + alignment - 1;
  if (bytes < size) return nullptr;
  return AlignedBlockSource ? AlignedBlockSource(bytes) : std::calloc(1, bytes);
}

}  // namespace

void AlignedMalloc(void** out, std::size_t alignment, std::size_t size) {
  if (AlignedBlockCount >= kMaxAlignedBlocks) {
    *out = nullptr;
    return;
  }
  void* raw = AllocateRaw(alignment, size);
  void* aligned = raw ? AlignUp(raw, alignment) : nullptr;
  AlignedBlocks[AlignedBlockCount++] = {raw, aligned};
  *out = aligned;
}

int AlignedRemalloc(void** pointer, std::size_t alignment, std::size_t size) {
  for (int i = 0; i < AlignedBlockCount; ++i) {
    if (AlignedBlocks[i].aligned != *pointer) continue;
    // The old block goes only once the new one exists: a failure leaves the caller a block to use.
    void* raw = AllocateRaw(alignment, size);
    if (!raw) return 0;
    std::free(AlignedBlocks[i].raw);
    AlignedBlocks[i] = {raw, AlignUp(raw, alignment)};
    *pointer = AlignedBlocks[i].aligned;
    return 1;
  }
  ReportUnknownAlignedBlock();
}

}  // namespace tolvak

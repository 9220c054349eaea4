// The program's one allocator for large blocks: heap blocks aligned to a power of two (the root search
// block, the trans/ref and pawn hash tables). Every block is recorded so that it can be replaced later;
// its bytes come zeroed, so a new table needs no clearing of its own.
#pragma once

#include <cstddef>

namespace tolvak {

// One record per block: what the raw allocation returned, and the aligned address handed out.
struct AlignedBlock {
  void* raw;
  void* aligned;
};
inline constexpr int kMaxAlignedBlocks = 65536;
inline AlignedBlock AlignedBlocks[kMaxAlignedBlocks];
inline int AlignedBlockCount = 0;

// Where the raw zeroed bytes come from (calloc when null; released with std::free). Tests replace it to
// see the sizes asked for or to simulate exhausted memory.
inline void* (*AlignedBlockSource)(std::size_t bytes) = nullptr;

// Stores a new zeroed block of size bytes aligned to alignment in *out, or null when the memory is not
// there (the null is recorded too, and the caller reports it).
void AlignedMalloc(void** out, std::size_t alignment, std::size_t size);
// Replaces the block in *pointer, one that AlignedMalloc returned (or a null it recorded), by a new
// zeroed one; the contents are not kept. Returns 1; when the new block cannot be had, returns 0 and the
// old one stays, recorded and in *pointer. A pointer never recorded ends the program through
// ReportUnknownAlignedBlock.
int AlignedRemalloc(void** pointer, std::size_t alignment, std::size_t size);

// Says that AlignedRemalloc was given a pointer it never handed out, and ends the program with exit
// code 1. Defined by the room that owns the messages (board/output.cpp).
[[noreturn]] void ReportUnknownAlignedBlock();

template <class T>
void AlignedMalloc(T** out, std::size_t alignment, std::size_t size) {
  void* p = nullptr;
  AlignedMalloc(&p, alignment, size);
  *out = static_cast<T*>(p);
}
template <class T>
int AlignedRemalloc(T** pointer, std::size_t alignment, std::size_t size) {
  void* p = *pointer;
  int ok = AlignedRemalloc(&p, alignment, size);
  *pointer = static_cast<T*>(p);
  return ok;
}

}  // namespace tolvak

// Messages, text formatters, the clock, aligned blocks and the board diagram: the small routines every room
// shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "board/position.h"

namespace tolvak {

// Categories shown on standard output. 0x400 and 0x800 are never cleared, so level 4095 always shows.
inline int DisplayOptions = 0xCFF;

inline constexpr int kDisplayTime = 0x001;
inline constexpr int kDisplayChanges = 0x002;
inline constexpr int kDisplayVariation = 0x004;
inline constexpr int kDisplayStats = 0x008;
inline constexpr int kDisplayExtStats = 0x010;
inline constexpr int kDisplayMoves = 0x020;
inline constexpr int kDisplayMoveNumbers = 0x040;
inline constexpr int kDisplayGeneral = 0x080;
inline constexpr int kDisplayNodes = 0x100;
inline constexpr int kDisplayPly1 = 0x200;
inline constexpr int kDisplayAlways = 4095;

// printf-style message: to standard output when level & DisplayOptions, always to the log; both flushed.
void Print(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formatters. Each returns its own buffer (one per thread), overwritten by its next call.
// Counts are 64-bit: search counters pass 2^32 in long analyses.
const char* FormatCount(std::uint64_t n);
const char* FormatTime(std::uint32_t centiseconds);
const char* FormatElapsedTime(std::uint32_t centiseconds);
// score from the side to move's view; the text is from White's view.
const char* FormatScore(int score, int wtm);

// Wall clock in centiseconds.
std::uint32_t ReadClock();

// Cell texts of the diagram by board code + 6; index 13 is an empty dark square.
inline constexpr const char* BoardCellTexts[14] = {"<K>", "<Q>", "<R>", "<B>", "<N>", "<P>", "   ",
                                                   "-P-", "-N-", "-B-", "-R-", "-Q-", "-K-", " . "};
void DisplayBoard(std::FILE* stream, const Position& position);

// Debug printers of the consistency check.
void PrintMove(const char* label, Move move);
void PrintBitboardPair(Bitboard a, Bitboard b);

// Heap blocks aligned to a power of two, recorded so that they can be replaced later. A failed
// allocation stores null; the caller reports it.
struct AlignedBlock {
  void* raw;
  void* aligned;
};
inline constexpr int kMaxAlignedBlocks = 65536;
inline AlignedBlock AlignedBlocks[kMaxAlignedBlocks];
inline int AlignedBlockCount = 0;

void AlignedMalloc(void** out, std::size_t alignment, std::size_t size);
// Replaces a block earlier returned by AlignedMalloc; the contents are not kept. An unknown pointer ends
// the program with exit code 1.
void AlignedRemalloc(void** pointer, std::size_t alignment, std::size_t size);

template <class T>
void AlignedMalloc(T** out, std::size_t alignment, std::size_t size) {
  void* p = nullptr;
  AlignedMalloc(&p, alignment, size);
  *out = static_cast<T*>(p);
}
template <class T>
void AlignedRemalloc(T** pointer, std::size_t alignment, std::size_t size) {
  void* p = *pointer;
  AlignedRemalloc(&p, alignment, size);
  *pointer = static_cast<T*>(p);
}

}  // namespace tolvak

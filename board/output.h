// Messages, text formatters, the clock and the board diagram: the small routines every room shares (the
// aligned block allocator is platform/memory.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "board/position.h"

namespace tolvak {

// Categories shown on standard output. 0x400 and 0x800 are never cleared, so level 4095 always shows.
// Read by every search thread as it prints; "display" may change it during a search.
inline std::atomic<int> DisplayOptions{0xCFF};
// Width at which the search's lines and the tablebase line wrap; set by "linelength".
inline int LineLength = 80;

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

// Wall clock in centiseconds (wraps modulo 2^32, every 497 days; differences of two readings stay right).
std::uint32_t ReadClock();
// The centisecond reading of a millisecond count: divided in 64 bits, so that the count's passing 2^32
// does not set the clock back.
inline std::uint32_t CentisecondsOf(std::uint64_t milliseconds) {
  return static_cast<std::uint32_t>(milliseconds / 10);
}

// Cell texts of the diagram by board code + 6; index 13 is an empty dark square.
inline constexpr const char* BoardCellTexts[14] = {"<K>", "<Q>", "<R>", "<B>", "<N>", "<P>", "   ",
                                                   "-P-", "-N-", "-B-", "-R-", "-Q-", "-K-", " . "};
void DisplayBoard(std::FILE* stream, const Position& position);

// Debug printers of the consistency check.
void PrintMove(const char* label, Move move);
void PrintBitboardPair(Bitboard a, Bitboard b);

}  // namespace tolvak

// The book probe at the root of every search: reads the start book's and the main book's clusters of the
// root, screens and weighs the book moves, and plays one (weighted random choice, the best-annotated move,
// or a search restricted to the book moves).
#pragma once

#include <cstdint>

#include "board/search_block.h"

namespace tolvak {

// Settings ("book", "bookw", "mode", "computer", "name").
inline int BookWidth = 5;
inline int BookRandom = 1;
inline int BookTrigger = 20;
inline int BookAcceptMask = ~0x03;
inline int BookRejectMask = 0x03;
inline float BookFrequencyWeight = 1.0f;
inline float BookLearnWeight = 1.0f;
inline float BookEvalWeight = 0.1f;
inline int ShowBookStats = 0;
// Puts these settings, the creation buffer's size and the learning settings back to their start-up
// values (the open book files stay). Start-up and the test fixtures call it.
void ResetBookSettings();

// Written by every probe, read by learning.
inline long BookClusterOffset = 0;
inline int BookMoveCount = 0;
inline std::uint64_t BookCandidateKey = 0;

// A position may have up to 256 root moves: every working list holds that many.
inline constexpr int kMaxBookMoves = 256;

struct BookMoveEntry {
  Move move;
  std::uint64_t key;
  int flags;
  int played;
  int learn;  // centipawns
  int score;  // centipawns, positional part after the move, mover's view
  int start_percent;
  float sortv;
};

// 1 when the book chose the move (left in block's pv[1]), else 0.
int BookProbe(SearchBlock* block, int wtm, int root_list_ready);
// 1 when the position after the move made at ply 1 reached the fifty-move limit or repeats a position of
// side wtm.
int BookMoveRepeats(SearchBlock* block, int ply, int wtm);
// The most played reply of side wtm in the main book at ply 2 (after a move made at ply 1), else 0.
Move BookPonderMove(SearchBlock* block, int wtm);
// The weighted walk of the random choice: index of the chosen move among count weights for draw r.
int BookWeightedChoice(const float* sortv, int count, bool squared, std::uint32_t r);
// The width after its corrections: 0 or less counts as 0, then raised to the "!" candidates.
int BookConsideredCount(int candidates, int width, int good_candidates);

}  // namespace tolvak

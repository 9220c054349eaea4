// Pondering: while the opponent thinks, the program makes the move it expects and searches the position
// after it, so that a right guess turns the ponder search into the search for its reply.
#pragma once

#include "board/search_block.h"

namespace tolvak {

// Set by the in-search input routine when the opponent played the expected move during this ponder
// search; cleared when the next ponder search starts.
inline int PonderHitMade = 0;

// Results of PonderOnOpponentTime.
inline constexpr int kNoPonder = 0;         // no ponder search was made
inline constexpr int kPonderHit = 1;        // the expected move came; the search became the real one
inline constexpr int kPonderFinished = 2;   // the ponder search ended by itself
inline constexpr int kPonderInterrupted = 3;  // a line arrived and waits in CommandLine

// wtm: the side to move in the game (the opponent).
int PonderOnOpponentTime(int wtm);

// The legal moves of side wtm at ply 0 of the root block into PonderMoveList, illegal pseudo-moves
// kept as 0 (the count includes them).
void BuildPonderMoveList(SearchBlock* root, int wtm);

}  // namespace tolvak

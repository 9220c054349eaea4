// The late-move reduction rule, shared by the root, the tree and the split points.
#pragma once

#include "board/position.h"
#include "board/tables.h"
#include "search/search_state.h"

namespace tolvak {

// Plies to take off a move of the last ordering stage after `searched` completed moves: none for a
// passed-pawn push, else depth - LmrMinDistance - 1, at most LmrMinReduction for the first two moves
// searched and LmrMaxReduction after them. 0 or less means no reduction.
inline int LateMoveReduction(const Position& p, int wtm, Move move, int depth, int searched) {
  if (Piece(move) == kPawn && !(PassedPawnMask[wtm][To(move)] & p.piece_boards[wtm ^ 1][kPawn])) return 0;
  const int r = depth - LmrMinDistance - 1;
  const int cap = searched <= 2 ? LmrMinReduction : LmrMaxReduction;
  return cap < r ? cap : r;
}

}  // namespace tolvak

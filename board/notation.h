// Move text: Move words to standard algebraic (or long algebraic) text and back. The writer shortens a
// move by reading each shorter candidate back with the forgiving reader, so the two must agree on what a
// text denotes: do not replace the reader with a strict SAN parser.
#pragma once

#include "board/search_block.h"

namespace tolvak {

// 1: MoveToSan keeps the long form (Ng1f3, e7e8=Q). Set by "output long|short".
inline int LongOutput = 0;

// Text of a legal move of side wtm in block's position at ply ("null" for move 0), with "+" or "#". The
// text lives in a per-thread buffer overwritten by the next call. The position is unchanged.
const char* MoveToSan(SearchBlock* block, Move move, int ply, int wtm);

// The one legal move that text names for side wtm at ply, else 0 (with a message unless silent).
// Cuts the caller's text in place at the first "!" and "?". With use_ponder_list the candidates come
// from PonderMoveList, which holds legal moves only, and are not tested again.
Move SanToMove(SearchBlock* block, char* text, int ply, int wtm, int silent, int use_ponder_list);

// Moving kind of the move SanToMove names silently, 0 when it names no single legal move.
int SanToMovePiece(SearchBlock* block, char* text, int ply, int wtm);

// Coordinate text (e2e4, e1g1, e7e8q, e7e8=Q); same arguments, result and messages as SanToMove.
Move CoordinateToMove(SearchBlock* block, const char* text, int ply, int wtm, int silent, int use_ponder_list);

}  // namespace tolvak

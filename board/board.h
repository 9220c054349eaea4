// The board routines everyone calls: generators, make/unmake, attack and legality tests.
#pragma once

#include "board/search_block.h"

namespace tolvak {

// Each generator appends to list and returns the end of what it wrote. The order of the moves is fixed
// (it decides every tie of the move ordering). A list inside a block's move_list is never written past
// the end of move_list; any other list gets at most kMaxMovesPerPosition moves from the pointer given (a
// position that set-up accepts has at most 350 pseudo-legal moves in all).
Move* GenerateCaptures(SearchBlock* block, int ply, int wtm, Move* list);
Move* GenerateNonCaptures(SearchBlock* block, int ply, int wtm, Move* list);
Move* GenerateQuietChecks(SearchBlock* block, int ply, int wtm, Move* list);
Move* GenerateEvasions(SearchBlock* block, int ply, int wtm, Move* list);

// State before the move is position_state[ply], after it position_state[ply + 1].
void MakeMove(SearchBlock* block, int ply, Move move, int wtm);
void UnmakeMove(SearchBlock* block, int ply, Move move, int wtm);
// A game move on the root block at ply 0; the result becomes the game state.
void MakeGameMove(SearchBlock* block, Move move, int wtm);
// Zeroes the root block's killers and both repetition lists (rep_index is left alone).
void ClearRepetitionLists();

int SquareAttacked(SearchBlock* block, int square, int side);
int MoveIsPseudoLegal(SearchBlock* block, int ply, int wtm, Move move);
int MoveIsLegal(SearchBlock* block, int ply, int wtm, Move move);
// 0: side wtm has a legal move in the game position; 1 stalemate; 2 checkmate.
int MateOrStalemate(int wtm);

}  // namespace tolvak

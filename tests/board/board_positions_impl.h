/*
 * Calls a visitor on each perft suite position and, depth first, on the positions reached by legal
 * moves. The visitor runs before the children are made and each move is unmade afterwards, so it
 * must leave the block as it found it.
 */
#pragma once

#include "board/attacks.h"
#include "board/board.h"
#include "board_test_support.h"

namespace tolvak::testing {

namespace detail {
template <class Visit>
void Walk(SearchBlock* block, int ply, int wtm, int depth, Visit& visit) {
  visit(block, ply, wtm);
  if (depth == 0) return;
  Move list[kMaxMovesPerPosition];
  Move* end = GenerateCaptures(block, ply, wtm, list);
  end = GenerateNonCaptures(block, ply, wtm, end);
  for (Move* m = list; m < end; ++m) {
    MakeMove(block, ply, *m, wtm);
    // The generators can return moves that leave the mover's king attacked; these are unmade
    // unvisited.
    if (!Attacks(block->pos, block->pos.king_square[wtm], wtm ^ 1)) Walk(block, ply + 1, wtm ^ 1, depth - 1, visit);
    UnmakeMove(block, ply, *m, wtm);
  }
}
}  // namespace detail

// visit(block, ply, wtm)
template <class Visit>
void ForEachPosition(SearchBlock* block, bool grandchildren, Visit visit) {
  for (const std::string& fen : PerftFens()) {
    int wtm = LoadFen(block, fen);
    // Depth 1 visits plies 1 and 2, depth 2 also ply 3.
    detail::Walk(block, 1, wtm, grandchildren ? 2 : 1, visit);
  }
}

}  // namespace tolvak::testing

/*
 * Writes the standard initial array into the block's board, resets the first position state and
 * the repetition indices, and calls RebuildBitboards once those are in place.
 */
#include "board/setup_minimal.h"

#include <cstring>

#include "board/game_state.h"

namespace tolvak {

void SetInitialPosition(SearchBlock* block) {
  static constexpr int kBackRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
  // The loop writes only ranks 1, 2, 7 and 8, so this clearing is what empties ranks 3 to 6.
  std::memset(block->pos.board, 0, sizeof block->pos.board);
  for (int file = 0; file < 8; ++file) {
    block->pos.board[SquareOf(file, 0)] = static_cast<std::int8_t>(kBackRank[file]);
    block->pos.board[SquareOf(file, 1)] = kPawn;
    block->pos.board[SquareOf(file, 6)] = -kPawn;
    // Black is the negated white code on the same file.
    block->pos.board[SquareOf(file, 7)] = static_cast<std::int8_t>(-kBackRank[file]);
  }
  block->position_state[0] = PositionState{0, {3, 3}, 0};
  block->rep_index[0] = block->rep_index[1] = 0;
  // Not a block field: setting up any block changes it.
  WhiteToMove = 1;
  RebuildBitboards(block);
  for (auto& key : block->knight_mobility_key) key = ~Bitboard{0};
}

}  // namespace tolvak

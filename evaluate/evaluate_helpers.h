// Small board questions the evaluation's files share.
#pragma once

#include <cstdlib>

#include "board/position.h"
#include "board/tables.h"

namespace tolvak::evaluate_detail {

inline int KingDistance(int a, int b) {
  int fd = std::abs(File(a) - File(b));
  int rd = std::abs(Rank(a) - Rank(b));
  return fd > rd ? fd : rd;
}

inline Bitboard Pawns(const Position& p, int c) { return p.piece_boards[c][kPawn]; }
inline Bitboard Occupied(const Position& p) { return p.piece_boards[kBlack][0] | p.piece_boards[kWhite][0]; }

// Most advanced pawn of colour c in the set.
inline int MostAdvanced(Bitboard pawns, int c) { return c ? MostSignificantBit(pawns) : LeastSignificantBit(pawns); }

}  // namespace tolvak::evaluate_detail

// The pieces of the static exchange shared by the move ordering and the check-extension test.
#pragma once

#include "board/attacks.h"
#include "board/position.h"
#include "board/tables.h"

namespace tolvak {

// Sliders of both colours that reach `to` once occupied has changed.
inline Bitboard DiagonalSliders(const Position& p, int to, Bitboard occupied) {
  return BishopAttacks(to, occupied) &
         (p.piece_boards[0][kBishop] | p.piece_boards[0][kQueen] | p.piece_boards[1][kBishop] |
          p.piece_boards[1][kQueen]);
}
inline Bitboard LineSliders(const Position& p, int to, Bitboard occupied) {
  return RookAttacks(to, occupied) &
         (p.piece_boards[0][kRook] | p.piece_boards[0][kQueen] | p.piece_boards[1][kRook] | p.piece_boards[1][kQueen]);
}

// Every man of either colour that attacks `to` with the given occupancy (one slider lookup per kind).
inline Bitboard AllAttackers(const Position& p, int to, Bitboard occupied) {
  const Bitboard(&b)[2][7] = p.piece_boards;
  return (PawnAttacks[1][to] & b[0][kPawn]) | (PawnAttacks[0][to] & b[1][kPawn]) |
         (KnightAttacks[to] & (b[0][kKnight] | b[1][kKnight])) | (KingAttacks[to] & (b[0][kKing] | b[1][kKing])) |
         DiagonalSliders(p, to, occupied) | LineSliders(p, to, occupied);
}

// The swap list on one square: side captures next, on_square is the value of the man standing there,
// first the gain already made; returns the folded value of the first entry.
int ExchangeOnSquare(const Position& p, int to, int side, Bitboard occupied, Bitboard attackers, int on_square,
                     int first);

// Moves and their scores sorted highest first, equal scores keeping their order.
void StableSortByScore(Move* moves, int* scores, int n);

}  // namespace tolvak

// Inline attack tests on a position, specialised on the attacking colour. SquareAttacked (board.h) is
// the named entry; hot callers (make/unmake loops, perft, the generators) use these directly.
#pragma once

#include "board/position.h"
#include "board/tables.h"

namespace tolvak {

inline Bitboard Occupied(const Position& p) { return p.piece_boards[0][0] | p.piece_boards[1][0]; }

// Does a man of colour `side` attack square s (0-64; 64 is never attacked)? Cheap kinds first; the
// sliders are looked up only when one stands on an empty-board line with s.
template <int side>
inline bool Attacks(const Position& p, int s) {
  const Bitboard* mine = p.piece_boards[side];
  if (PawnAttacks[side ^ 1][s] & mine[kPawn]) return true;
  if (KnightAttacks[s] & mine[kKnight]) return true;
  Bitboard occupied = Occupied(p);
  Bitboard diagonal = mine[kBishop] | mine[kQueen];
  if ((BishopRays[s] & diagonal) && (BishopAttacks(s, occupied) & diagonal)) return true;
  Bitboard straight = mine[kRook] | mine[kQueen];
  if ((RookRays[s] & straight) && (RookAttacks(s, occupied) & straight)) return true;
  return (KingAttacks[s] & mine[kKing]) != 0;
}

inline bool Attacks(const Position& p, int s, int side) { return side ? Attacks<1>(p, s) : Attacks<0>(p, s); }

// Every man of colour `side` that attacks square s (0-63), with the given occupancy.
template <int side>
inline Bitboard Attackers(const Position& p, int s, Bitboard occupied) {
  const Bitboard* mine = p.piece_boards[side];
  return (PawnAttacks[side ^ 1][s] & mine[kPawn]) | (KnightAttacks[s] & mine[kKnight]) |
         (BishopAttacks(s, occupied) & (mine[kBishop] | mine[kQueen])) |
         (RookAttacks(s, occupied) & (mine[kRook] | mine[kQueen])) | (KingAttacks[s] & mine[kKing]);
}

}  // namespace tolvak

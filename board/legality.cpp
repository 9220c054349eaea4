// Attack and legality tests: square attacks, the quick test for stored moves, the full legality test
// and the game's mate and stalemate test.
#include "board/attacks.h"
#include "board/board.h"
#include "board/make_move.h"

namespace tolvak {

int SquareAttacked(SearchBlock* block, int square, int side) { return Attacks(block->pos, square, side) ? 1 : 0; }

namespace {

// The castling conditions of the side: the right held, the squares between king and rook empty and
// the king's path not attacked (b1/b8 may be attacked).
template <int wtm>
bool CastlingAllowed(const SearchBlock* block, int ply, int to) {
  constexpr int opp = wtm ^ 1;
  constexpr int kHome = wtm ? 4 : 60;
  constexpr int kShift = wtm ? 0 : 56;
  const Position& p = block->pos;
  const int castle = block->position_state[ply].castle[wtm];
  if (castle <= 0) return false;
  const Bitboard occupied = Occupied(p);
  if (to == kHome - 2)
    return (castle & 2) && !(occupied & (Bitboard{0x0E} << kShift)) && !Attacks<opp>(p, kHome - 2) &&
           !Attacks<opp>(p, kHome - 1) && !Attacks<opp>(p, kHome);
  if (to == kHome + 2)
    return (castle & 1) && !(occupied & (Bitboard{0x60} << kShift)) && !Attacks<opp>(p, kHome) &&
           !Attacks<opp>(p, kHome + 1) && !Attacks<opp>(p, kHome + 2);
  return false;
}

}  // namespace

int MoveIsPseudoLegal(SearchBlock* block, int ply, int wtm, Move move) {
  const Position& p = block->pos;
  const int from = From(move), to = To(move), piece = Piece(move), captured = Captured(move);
  const int sign = wtm ? 1 : -1;
  if (piece == kNone || p.board[from] != sign * piece) return 0;
  const int on_to = p.board[to];
  switch (piece) {
    case kPawn: {
      if (wtm ? to <= from : to >= from) return 0;
      const int distance = wtm ? to - from : from - to;
      if (distance == 8) return on_to == 0;
      if (distance == 16) return on_to == 0 && p.board[(from + to) / 2] == 0;
      if (captured == 0) return 0;
      if (on_to == 0) {
        // Only an en passant capture goes to an empty square, and it takes a pawn: a stored word with
        // another captured kind would make MakeMove remove a man that is not there.
        const int behind = wtm ? to - 8 : to + 8;
        return captured == kPawn && p.board[behind] == -sign * kPawn && block->position_state[ply].enpassant == to;
      }
      break;
    }
    case kBishop:
    case kRook:
    case kQueen:
      if (SquaresBetween[from][to] & Occupied(p)) return 0;
      break;
    case kKing:
      if (to - from == 2 || from - to == 2)
        return wtm ? CastlingAllowed<1>(block, ply, to) : CastlingAllowed<0>(block, ply, to);
      break;
    default:
      break;
  }
  if (on_to == 0) return captured == 0;
  return on_to == -sign * captured && captured != kKing;
}

int MoveIsLegal(SearchBlock* block, int ply, int wtm, Move move) {
  if (move == 0) return 0;
  constexpr int kScratch = 65;
  block->position_state[kScratch] = block->position_state[ply];
  // Room for two bounded generator runs, whatever the position holds.
  Move list[2 * kMaxMovesPerPosition];
  Move* end = GenerateCaptures(block, kScratch, wtm, list);
  end = GenerateNonCaptures(block, kScratch, wtm, end);
  for (Move* m = list; m < end; ++m) {
    MakeMove(block, kScratch, *m, wtm);
    bool legal = !Attacks(block->pos, block->pos.king_square[wtm], wtm ^ 1);
    UnmakeMove(block, kScratch, *m, wtm);
    if (legal && *m == move) return 1;
  }
  return 0;
}

int MateOrStalemate(int wtm) {
  SearchBlock* root = SearchBlocks[0];
  // Room for two bounded generator runs, whatever the position holds.
  Move list[2 * kMaxMovesPerPosition];
  Move* end = GenerateCaptures(root, 1, wtm, list);
  end = GenerateNonCaptures(root, 1, wtm, end);
  bool any_legal = false;
  for (Move* m = list; m < end; ++m) {
    MakeMove(root, 1, *m, wtm);
    if (!Attacks(root->pos, root->pos.king_square[wtm], wtm ^ 1)) any_legal = true;
    UnmakeMove(root, 1, *m, wtm);
  }
  if (any_legal) return 0;
  return Attacks(root->pos, root->pos.king_square[wtm], wtm ^ 1) ? 2 : 1;
}

}  // namespace tolvak

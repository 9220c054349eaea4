// Staged move selection: the hash move, the captures worth trying (most valuable victim first), the two
// killers, then everything else in generation order; the evasion picker sorts all evasions at once. The
// static exchange decides which captures count as good.
#include <cstdio>

#include "board/attacks.h"
#include "board/board.h"
#include "board/output.h"
#include "search/exchange.h"
#include "search/search.h"

namespace tolvak {

namespace {

inline int MvvLva(Move m) { return SeePieceValues[Captured(m)] * 128 - SeePieceValues[Piece(m)]; }

// Moves and their scores, highest first; equal scores keep their order.
void InsertionSort(Move* moves, int* scores, int n) {
  for (int i = 1; i < n; ++i) {
    Move m = moves[i];
    int s = scores[i];
    int j = i - 1;
    while (j >= 0 && scores[j] < s) {
      moves[j + 1] = moves[j];
      scores[j + 1] = scores[j];
      --j;
    }
    moves[j + 1] = m;
    scores[j + 1] = s;
  }
}

// Least valuable attacker of side in attackers (lowest square within a kind), or -1 with kind 0.
inline int LeastValuable(const Position& p, Bitboard attackers, int side, int* kind) {
  for (int k = kPawn; k <= kKing; ++k) {
    Bitboard b = attackers & p.piece_boards[side][k];
    if (b) {
      *kind = k;
      return LeastSignificantBit(b);
    }
  }
  *kind = 0;
  return -1;
}

}  // namespace

// Moves and their scores sorted highest first, equal scores in their old order (the result of the
// neighbour-swapping passes the ordering rules name, found with fewer moves).
void StableSortByScore(Move* moves, int* scores, int n) { InsertionSort(moves, scores, n); }

// The swap list on one square. side is the colour to capture next; on_square the value of the man that
// stands there; swap[0] is already filled.
int ExchangeOnSquare(const Position& p, int to, int side, Bitboard occupied, Bitboard attackers, int on_square,
                     int first) {
  int swap[40];
  swap[0] = first;
  int n = 1;
  bool king_gone = false;
  attackers &= occupied;
  for (;;) {
    int kind;
    int square = LeastValuable(p, attackers, side, &kind);
    if (square < 0) break;
    occupied &= ~SquareBit(square);
    // Only the line the capturer stood on can open, so the other lookup would find men already known;
    // that holds until a king leaves a line without its sliders being looked up.
    const Bitboard bit = SquareBit(square);
    if ((kind == kPawn || kind == kBishop || kind == kQueen) && (king_gone || (BishopRays[to] & bit)))
      attackers |= DiagonalSliders(p, to, occupied);
    if ((kind == kRook || kind == kQueen) && (king_gone || (RookRays[to] & bit)))
      attackers |= LineSliders(p, to, occupied);
    king_gone = king_gone || kind == kKing;
    swap[n] = on_square - swap[n - 1];
    on_square = SeePieceValues[kind];
    ++n;
    if (swap[n - 1] - on_square > 0 || n == 40) break;
    side ^= 1;
    attackers &= occupied;
  }
  for (int i = n - 1; i > 0; --i) swap[i - 1] = swap[i - 1] > -swap[i] ? -swap[i] : swap[i - 1];
  return swap[0];
}

int StaticExchange(SearchBlock* block, Move move, int wtm) {
  const Position& p = block->pos;
  const int from = From(move), to = To(move), piece = Piece(move);
  Bitboard occupied = Occupied(p);
  Bitboard attackers = AllAttackers(p, to, occupied);
  occupied &= ~SquareBit(from);
  const Bitboard bit = SquareBit(from);
  if ((piece == kPawn || piece == kBishop || piece == kQueen) && (BishopRays[to] & bit))
    attackers |= DiagonalSliders(p, to, occupied);
  if ((piece == kPawn || piece == kRook || piece == kQueen) && (RookRays[to] & bit))
    attackers |= LineSliders(p, to, occupied);
  // Nothing takes back: the exchange is the capture alone.
  if (!(attackers & occupied & p.piece_boards[wtm ^ 1][0])) return SeePieceValues[Captured(move)];
  return ExchangeOnSquare(p, to, wtm ^ 1, occupied, attackers, SeePieceValues[piece], SeePieceValues[Captured(move)]);
}

int SelectNextMove(SearchBlock* block, int ply, int wtm) {
  NextStatus& st = block->next_status[ply];
  switch (st.phase) {
    case MovePhase::HashMove:
      st.phase = MovePhase::GenerateCaptures;
      if (block->hash_move[ply] && MoveIsPseudoLegal(block, ply, wtm, block->hash_move[ply])) {
        block->curmv[ply] = block->hash_move[ply];
        return MovePhase::HashMove;
      }
      [[fallthrough]];
    case MovePhase::GenerateCaptures: {
      st.phase = MovePhase::Captures;
      Move* start = block->move_list_end[ply];
      Move* end = GenerateCaptures(block, ply, wtm, start);
      block->move_list_end[ply + 1] = end;
      st.remaining = 0;
      const int n = static_cast<int>(end - start);
      int* scores = block->sort_value;
      for (int i = 0; i < n; ++i) {
        if (block->hash_move[ply] && start[i] == block->hash_move[ply]) {
          scores[i] = -999999;
          start[i] = 0;
          block->hash_move[ply] = 0;
        } else {
          st.remaining++;
          scores[i] = MvvLva(start[i]);
        }
      }
      InsertionSort(start, scores, n);
      st.next = start;
    }
      [[fallthrough]];
    case MovePhase::Captures:
      while (st.remaining > 0) {
        Move* entry = st.next++;
        Move m = *entry;
        if (--st.remaining == 0) st.phase = MovePhase::Killer1;
        if (SeePieceValues[Captured(m)] >= SeePieceValues[Piece(m)] || StaticExchange(block, m, wtm) >= 0) {
          block->curmv[ply] = m;
          *entry = 0;
          return MovePhase::Captures;
        }
      }
      [[fallthrough]];
    case MovePhase::Killer1: {
      st.phase = MovePhase::Killer1;
      Move k = block->killers[ply][0];
      if (k != block->hash_move[ply] && MoveIsPseudoLegal(block, ply, wtm, k)) {
        st.phase = MovePhase::Killer2;
        block->curmv[ply] = k;
        return MovePhase::Killer1;
      }
    }
      [[fallthrough]];
    case MovePhase::Killer2: {
      st.phase = MovePhase::GenerateQuiet;
      Move k = block->killers[ply][1];
      if (k != block->hash_move[ply] && MoveIsPseudoLegal(block, ply, wtm, k)) {
        block->curmv[ply] = k;
        return MovePhase::Killer2;
      }
    }
      [[fallthrough]];
    case MovePhase::GenerateQuiet:
      block->move_list_end[ply + 1] =
          GenerateNonCaptures(block, ply, wtm, block->move_list_end[ply + 1]);
      st.phase = MovePhase::RemainingMoves;
      st.next = block->move_list_end[ply];
      [[fallthrough]];
    case MovePhase::RemainingMoves: {
      Move* end = block->move_list_end[ply + 1];
      const Move hash = block->hash_move[ply], k0 = block->killers[ply][0], k1 = block->killers[ply][1];
      while (st.next < end) {
        Move* entry = st.next++;
        Move m = *entry;
        if (m == 0 || m == hash || m == k0 || m == k1) continue;
        *entry = 0;
        block->curmv[ply] = m;
        return MovePhase::RemainingMoves;
      }
      return 0;
    }
    default:
      Print(kDisplayAlways, "oops!  next_status.phase is bad! [normal %d]\n", st.phase);
      return 0;
  }
}

int SelectNextEvasion(SearchBlock* block, int ply, int wtm) {
  NextStatus& st = block->next_status[ply];
  switch (st.phase) {
    case MovePhase::HashMove:
      if (block->hash_move[ply]) {
        st.phase = MovePhase::GenerateEvasions;
        block->curmv[ply] = block->hash_move[ply];
        if (MoveIsPseudoLegal(block, ply, wtm, block->hash_move[ply])) return MovePhase::HashMove;
      }
      [[fallthrough]];
    case MovePhase::GenerateEvasions: {
      Move* start = block->move_list_end[ply];
      Move* end = GenerateEvasions(block, ply, wtm, start);
      block->move_list_end[ply + 1] = end;
      st.phase = MovePhase::RemainingMoves;
      const int n = static_cast<int>(end - start);
      int* scores = block->sort_value;
      const Move hash = block->hash_move[ply];
      for (int i = 0; i < n; ++i) {
        Move m = start[i];
        if (hash && m == hash) {
          scores[i] = -999999;
          start[i] = 0;
        } else if (SeePieceValues[Piece(m)] > SeePieceValues[Captured(m)]) {
          int see = StaticExchange(block, m, wtm);
          scores[i] = see < 0 ? see : MvvLva(m);
        } else {
          scores[i] = MvvLva(m);
        }
      }
      StableSortByScore(start, scores, n);
      st.next = start;
    }
      [[fallthrough]];
    case MovePhase::RemainingMoves: {
      Move* end = block->move_list_end[ply + 1];
      while (st.next < end) {
        Move* entry = st.next++;
        if (*entry == 0) continue;
        block->curmv[ply] = *entry;
        *entry = 0;
        return MovePhase::RemainingMoves;
      }
      return 0;
    }
    default:
      std::printf("oops!  next_status.phase is bad! [evasion %d]\n", st.phase);
      std::fflush(stdout);
      return 0;
  }
}

}  // namespace tolvak

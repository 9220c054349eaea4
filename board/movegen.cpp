// The four move generators. The order in which moves are written is part of the program's behaviour:
// every tie of the move ordering, and so every node count of the search, follows from it.
#include <cstdint>

#include "board/attacks.h"
#include "board/board.h"
#include "board/tables.h"

namespace tolvak {

namespace {

// Scan order of a set: white walks from the highest square down, black from the lowest up.
template <int wtm>
inline int NextSquare(Bitboard& set) {
  // The set must not be empty: for zero the white branch would give square -1 and the black one
  // 64. Callers loop while the set is nonzero.
  if constexpr (wtm) {
    int square = 63 - std::countl_zero(set);
    set ^= SquareBit(square);
    return square;
  } else {
    int square = std::countr_zero(set);
    set &= set - 1;
    return square;
  }
}

// Takes the lowest square for either colour, where the order must not depend on the side. The set
// must not be empty here either.
inline int LowestSquare(Bitboard& set) {
  int square = std::countr_zero(set);
  set &= set - 1;
  return square;
}

// Writes moves into the caller's list. The checked form stops at the limit; the plain form is used when
// the room left is known to exceed anything the position can produce.
template <bool kChecked>
struct Output {
  // Points one past the last move written and becomes the generator's return value. When the
  // checked form reaches the limit, further moves are dropped without any sign to the caller.
  Move* next;
  Move* limit;
  inline void operator()(Move m) {
    if constexpr (kChecked) {
      if (next < limit) *next++ = m;
    } else {
      *next++ = m;
    }
  }
};

// Kind of the man on a square that the mover captures.
template <int wtm>
inline int VictimKind(const Position& p, int square) {
  // White men are positive on the board and black men negative, so the result is positive for an
  // enemy man and 0 for an empty square. An own man would give a negative number and spoil the
  // move word when shifted, so target sets must exclude own men.
  return wtm ? -p.board[square] : p.board[square];
}

template <int wtm>
inline Bitboard PawnPushes(Bitboard pawns) {
  // Bits pushed past the last rank fall out of the word. Occupied squares are not removed; callers
  // mask with the empty squares.
  return wtm ? pawns << 8 : pawns >> 8;
}

// Pawn captures, first toward the a-file (white +7, black -9), then toward the h-file (white +9,
// black -7); each direction in scan order. emit(from, to) gets every pawn of the set whose capture
// square lies in targets.
template <int wtm, class Emit>
inline void PawnCaptures(Bitboard pawns, Bitboard targets, Emit emit) {
  constexpr int kStepA = wtm ? 7 : -9;
  constexpr int kStepH = wtm ? 9 : -7;
  // The file masks stop captures from wrapping round the board: a4 (24) + 7 would be 31, h4.
  Bitboard toward_a = (wtm ? (pawns & NotAFileMask) << 7 : (pawns & NotAFileMask) >> 9) & targets;
  Bitboard toward_h = (wtm ? (pawns & NotHFileMask) << 9 : (pawns & NotHFileMask) >> 7) & targets;
  while (toward_a) {
    int to = NextSquare<wtm>(toward_a);
    // The origin is recovered from the target: a white capture landing on d5 (35) with step 7 came
    // from 28, e4.
    emit(to - kStepA, to);
  }
  while (toward_h) {
    int to = NextSquare<wtm>(toward_h);
    emit(to - kStepH, to);
  }
}

// Emits every move of each man of the set to the targets its attack function gives, in scan order.
template <int wtm, int kind, class Out, class AttackFn>
inline void PieceMoves(const Position& p, Bitboard men, Bitboard target_mask, AttackFn attacks, Out& out) {
  while (men) {
    int from = NextSquare<wtm>(men);
    Bitboard targets = attacks(from) & target_mask;
    // The part of the word shared by all moves of this man is built once; the target goes in from
    // bit 6 and the victim from bit 15.
    const Move base = MoveWord(from, 0, kind);
    while (targets) {
      int to = NextSquare<wtm>(targets);
      out(base | static_cast<Move>(to << 6) | static_cast<Move>(VictimKind<wtm>(p, to) << 15));
    }
  }
}

// Same, for targets known to be empty.
template <int wtm, int kind, class Out, class AttackFn>
inline void QuietPieceMoves(Bitboard men, Bitboard target_mask, AttackFn attacks, Out& out) {
  while (men) {
    int from = NextSquare<wtm>(men);
    Bitboard targets = attacks(from) & target_mask;
    const Move base = MoveWord(from, 0, kind);
    while (targets) {
      int to = NextSquare<wtm>(targets);
      // The victim field stays 0, so a target mask that let an enemy man through would produce a
      // wrong word.
      out(base | static_cast<Move>(to << 6));
    }
  }
}

// Writes captures by knights, bishops, rooks, queens and king, then queen promotions by push, then
// pawn captures. Promotions to lesser pieces are left to NonCaptures, so that the two runs
// together cover the moves without repeating one. Moves that leave the own king attacked are not
// filtered out.
template <int wtm, class Out>
void Captures(const SearchBlock* block, int ply, Out& out) {
  constexpr int opp = wtm ^ 1;
  const Position& p = block->pos;
  const Bitboard* mine = p.piece_boards[wtm];
  const Bitboard occupied = Occupied(p);
  const Bitboard enemy = p.piece_boards[opp][0];

  PieceMoves<wtm, kKnight>(p, mine[kKnight], enemy, [](int s) { return KnightAttacks[s]; }, out);
  PieceMoves<wtm, kBishop>(p, mine[kBishop], enemy, [occupied](int s) { return BishopAttacks(s, occupied); }, out);
  PieceMoves<wtm, kRook>(p, mine[kRook], enemy, [occupied](int s) { return RookAttacks(s, occupied); }, out);
  PieceMoves<wtm, kQueen>(p, mine[kQueen], enemy, [occupied](int s) { return QueenAttacks(s, occupied); }, out);
  {
    const int king = p.king_square[wtm];
    Bitboard targets = KingAttacks[king] & enemy;
    while (targets) {
      int to = NextSquare<wtm>(targets);
      out(MoveWord(king, to, kKing, VictimKind<wtm>(p, to)));
    }
  }

  const Bitboard pawns = mine[kPawn];
  if (!pawns) return;
  constexpr int kPush = wtm ? 8 : -8;
  const Bitboard last_rank = RankMask[wtm ? 7 : 0];
  // Queen promotions by push: lowest target first for both colours.
  for (Bitboard targets = PawnPushes<wtm>(pawns & RankMask[wtm ? 6 : 1]) & ~occupied; targets;) {
    int to = LowestSquare(targets);
    out(MoveWord(to - kPush, to, kPawn, 0, kQueen));
  }
  const int ep = block->position_state[ply].enpassant;
  // The en passant square is added for pawns only; other pieces use the plain enemy set, since for
  // them it is just an empty square.
  const Bitboard targets = enemy | (ep ? SquareBit(ep) : 0);
  PawnCaptures<wtm>(pawns, targets, [&](int from, int to) {
    // On the en passant square the board gives 0, so the victim is written as a pawn below.
    // MakeMoveFor needs that value to recognise the capture.
    int victim = VictimKind<wtm>(p, to);
    if (SquareBit(to) & last_rank)
      out(MoveWord(from, to, kPawn, victim, kQueen));
    else
      out(MoveWord(from, to, kPawn, victim ? victim : kPawn));
  });
}

// Writes castling, quiet piece and king moves, double pushes, single pushes, and last the
// promotions to rook, bishop and knight, including those by capture. Castling is tested in full
// for attacked squares; the other moves may still leave the king attacked.
template <int wtm, class Out>
void NonCaptures(const SearchBlock* block, int ply, Out& out) {
  constexpr int opp = wtm ^ 1;
  const Position& p = block->pos;
  const Bitboard* mine = p.piece_boards[wtm];
  const Bitboard occupied = Occupied(p);
  const Bitboard empty = ~occupied;

  const int castle = block->position_state[ply].castle[wtm];
  // The sign must be tested before the bits: a side that castled in the search holds a negative
  // value, and -1, for example, has both bits set.
  if (castle > 0) {
    constexpr int kHome = wtm ? 4 : 60;
    constexpr int kShift = wtm ? 0 : 56;
    // 0x60 covers f1 and g1, and 0x0E below covers b1, c1 and d1; the shift by 56 moves them to
    // the eighth rank. The king may not start on, cross or reach an attacked square, while b1 or
    // b8 only has to be empty.
    if ((castle & 1) && !(occupied & (Bitboard{0x60} << kShift)) && !Attacks<opp>(p, kHome) &&
        !Attacks<opp>(p, kHome + 1) && !Attacks<opp>(p, kHome + 2))
      out(MoveWord(kHome, kHome + 2, kKing));
    if ((castle & 2) && !(occupied & (Bitboard{0x0E} << kShift)) && !Attacks<opp>(p, kHome) &&
        !Attacks<opp>(p, kHome - 1) && !Attacks<opp>(p, kHome - 2))
      out(MoveWord(kHome, kHome - 2, kKing));
  }

  QuietPieceMoves<wtm, kKnight>(mine[kKnight], empty, [](int s) { return KnightAttacks[s]; }, out);
  QuietPieceMoves<wtm, kBishop>(mine[kBishop], empty, [occupied](int s) { return BishopAttacks(s, occupied); }, out);
  QuietPieceMoves<wtm, kRook>(mine[kRook], empty, [occupied](int s) { return RookAttacks(s, occupied); }, out);
  QuietPieceMoves<wtm, kQueen>(mine[kQueen], empty, [occupied](int s) { return QueenAttacks(s, occupied); }, out);
  {
    const int king = p.king_square[wtm];
    for (Bitboard targets = KingAttacks[king] & empty; targets;) out(MoveWord(king, NextSquare<wtm>(targets), kKing));
  }

  const Bitboard pawns = mine[kPawn];
  if (!pawns) return;
  constexpr int kPush = wtm ? 8 : -8;
  const Bitboard last_rank = RankMask[wtm ? 7 : 0];
  const Bitboard single = PawnPushes<wtm>(pawns) & empty;
  // A pawn whose single push lands on its third rank started on its second, so no test of the
  // start rank is needed, and `single` has already proved the crossed square empty. Example: e2
  // (12) reaches 20, then 28, and 28 - 16 gives 12 back.
  for (Bitboard set = PawnPushes<wtm>(single & (wtm ? Rank3Mask : Rank6Mask)) & empty; set;) {
    int to = NextSquare<wtm>(set);
    out(MoveWord(to - 2 * kPush, to, kPawn));
  }
  for (Bitboard set = single; set;) {
    int to = NextSquare<wtm>(set);
    // The queen is missing here because Captures writes that promotion.
    if (SquareBit(to) & last_rank) {
      out(MoveWord(to - kPush, to, kPawn, 0, kRook));
      out(MoveWord(to - kPush, to, kPawn, 0, kBishop));
      out(MoveWord(to - kPush, to, kPawn, 0, kKnight));
    } else {
      out(MoveWord(to - kPush, to, kPawn));
    }
  }
  // Ordinary pawn captures belong to Captures; only those reaching the last rank have lesser
  // promotions left to write.
  const Bitboard targets = p.piece_boards[opp][0] & last_rank;
  if (!targets) return;
  PawnCaptures<wtm>(pawns, targets, [&](int from, int to) {
    int victim = VictimKind<wtm>(p, to);
    out(MoveWord(from, to, kPawn, victim, kRook));
    out(MoveWord(from, to, kPawn, victim, kBishop));
    out(MoveWord(from, to, kPawn, victim, kKnight));
  });
}

// Writes non-capturing moves that give check: direct checks first, then moves that open a line for
// a slider behind. It needs no ply, as neither castling nor en passant is considered, and pawns
// are pushed by one square only. Pins on the mover's own king are not looked at.
template <int wtm, class Out>
void QuietChecks(const SearchBlock* block, Out& out) {
  constexpr int opp = wtm ^ 1;
  const Position& p = block->pos;
  const Bitboard* mine = p.piece_boards[wtm];
  const int k = p.king_square[opp];
  // A king square above 63 means there is no king, and the attack tables must not be indexed with
  // it.
  if (k > 63) return;
  const Bitboard occupied = Occupied(p);
  const Bitboard empty = ~occupied;
  // Slider attacks work both ways: a bishop on any square seen diagonally from the king attacks
  // the king. The same sets also hold the first man met on each line, which the discovered checks
  // below use.
  const Bitboard bishop_k = BishopAttacks(k, occupied);
  const Bitboard rook_k = RookAttacks(k, occupied);
  constexpr int kPush = wtm ? 8 : -8;
  const Bitboard last_rank = RankMask[wtm ? 7 : 0];

  // Direct checks.
  QuietPieceMoves<wtm, kKnight>(mine[kKnight], KnightAttacks[k] & empty, [](int s) { return KnightAttacks[s]; },
                                out);
  QuietPieceMoves<wtm, kBishop>(mine[kBishop], bishop_k & empty,
                                [occupied](int s) { return BishopAttacks(s, occupied); }, out);
  QuietPieceMoves<wtm, kRook>(mine[kRook], rook_k & empty, [occupied](int s) { return RookAttacks(s, occupied); },
                              out);
  QuietPieceMoves<wtm, kQueen>(mine[kQueen], (bishop_k | rook_k) & empty,
                               [occupied](int s) { return QueenAttacks(s, occupied); }, out);
  // The squares an enemy pawn on the king's square would attack are those from which an own pawn
  // attacks the king. They never lie on the last rank, so no promotion arises here.
  for (Bitboard set = PawnPushes<wtm>(mine[kPawn]) & empty & PawnAttacks[opp][k]; set;) {
    int to = NextSquare<wtm>(set);
    out(MoveWord(to - kPush, to, kPawn));
  }

  auto pawn_pushes = [&](Bitboard pawns) {
    while (pawns) {
      int from = NextSquare<wtm>(pawns);
      int to = from + kPush;
      // The pawn has already been taken out of the set, so skipping it cannot stall the loop.
      if (!(empty & SquareBit(to))) continue;
      out(MoveWord(from, to, kPawn, 0, (SquareBit(to) & last_rank) ? kQueen : 0));
    }
  };

  // Discovered checks along the diagonals: a knight, rook or pawn steps off a line of an own bishop or
  // queen to the king.
  Bitboard candidates = (mine[kKnight] | mine[kRook] | mine[kPawn]) & bishop_k;
  if (candidates) {
    // Looks from the king again with the candidates lifted off. Each line holds at most one
    // candidate, the first man met, so lifting all at once gives the same answer as lifting them
    // singly.
    Bitboard sliders = BishopAttacks(k, occupied & ~candidates) & (mine[kBishop] | mine[kQueen]);
    if (sliders) {
      // Drops candidates on lines with no slider behind them. Example: king g8 (62), knight e6
      // (44), bishop c4 (26): with the knight lifted the king sees the bishop on the same line, so
      // the knight stays a candidate.
      for (int ray : {kRayPlus7, kRayPlus9, kRayMinus7, kRayMinus9})
        if (!(sliders & DirectionalRays[ray][k])) candidates &= ~DirectionalRays[ray][k];
      // Squares from which the knight itself gives check are left out, because those moves were
      // written among the direct checks; the rooks below are treated likewise.
      QuietPieceMoves<wtm, kKnight>(candidates & mine[kKnight], empty & ~KnightAttacks[k],
                                    [](int s) { return KnightAttacks[s]; }, out);
      QuietPieceMoves<wtm, kRook>(candidates & mine[kRook], empty & ~rook_k,
                                  [occupied](int s) { return RookAttacks(s, occupied); }, out);
      pawn_pushes(candidates & mine[kPawn]);
    }
  }

  // Discovered checks along ranks and files: a knight or bishop, or a pawn on the king's rank.
  candidates = (mine[kKnight] | mine[kBishop] | (mine[kPawn] & RankMask[Rank(k)])) & rook_k;
  // Pawns on the king's file were not taken as candidates, since a push keeps them on the file and
  // opens nothing.
  if (!candidates) return;
  Bitboard sliders = RookAttacks(k, occupied & ~candidates) & (mine[kRook] | mine[kQueen]);
  if (!sliders) return;
  for (int ray : {kRayPlus1, kRayPlus8, kRayMinus1, kRayMinus8})
    if (!(sliders & DirectionalRays[ray][k])) candidates &= ~DirectionalRays[ray][k];
  QuietPieceMoves<wtm, kKnight>(candidates & mine[kKnight], empty & ~KnightAttacks[k],
                                [](int s) { return KnightAttacks[s]; }, out);
  QuietPieceMoves<wtm, kBishop>(candidates & mine[kBishop], empty & ~bishop_k,
                                [occupied](int s) { return BishopAttacks(s, occupied); }, out);
  pawn_pushes(candidates & mine[kPawn]);
}

// Is the man on q the only one between the king of `side` and an enemy slider on the line of kind d
// (7 or 9: a diagonal, 8: a file)?
template <int side>
inline bool PinnedAlongDirection(const Position& p, int q, int d, Bitboard occupied) {
  constexpr int enemy = side ^ 1;
  const Bitboard king = p.piece_boards[side][kKing];
  Bitboard line;
  Bitboard sliders;
  switch (d) {
    case 7:
      line = BishopAttacks(q, occupied) & (DirectionalRays[kRayPlus7][q] | DirectionalRays[kRayMinus7][q]);
      sliders = p.piece_boards[enemy][kBishop] | p.piece_boards[enemy][kQueen];
      break;
    case 9:
      line = BishopAttacks(q, occupied) & (DirectionalRays[kRayPlus9][q] | DirectionalRays[kRayMinus9][q]);
      sliders = p.piece_boards[enemy][kBishop] | p.piece_boards[enemy][kQueen];
      break;
    case 8:
      line = RookAttacks(q, occupied) & FileMask[File(q)];
      sliders = p.piece_boards[enemy][kRook] | p.piece_boards[enemy][kQueen];
      break;
    case 1:
      line = RookAttacks(q, occupied) & RankMask[Rank(q)];
      sliders = p.piece_boards[enemy][kRook] | p.piece_boards[enemy][kQueen];
      break;
    default:
      return false;
  }
  // From q the attack set reaches only the first man in each direction. If it holds both the king
  // and a slider, they must stand on opposite sides of q, with nothing else between.
  return (line & king) && (line & sliders);
}

// The pin test with the direction found from q toward the king.
template <int side>
inline bool PinnedOnKing(const Position& p, int q, Bitboard occupied) {
  // The table gives a signed step between the squares and 0 when they share no line. Only the line
  // matters here, so the sign is dropped.
  int d = LineDirection[q][p.king_square[side]];
  if (d < 0) d = -d;
  return d != 0 && PinnedAlongDirection<side>(p, q, d, occupied);
}

// Writes replies to a check: king moves first, then, against a single checker, captures of it and
// blocks by men that are not pinned. With no checker at all it stops after the king moves, so it
// is meant for a side in check.
template <int wtm, class Out>
void Evasions(const SearchBlock* block, int ply, Out& out) {
  constexpr int opp = wtm ^ 1;
  const Position& p = block->pos;
  const Bitboard* mine = p.piece_boards[wtm];
  const Bitboard* theirs = p.piece_boards[opp];
  const int s = p.king_square[wtm];
  if (s > 63) return;
  const Bitboard occupied = Occupied(p);

  const Bitboard checkers = Attackers<opp>(p, s, occupied);
  const int count = PopCount(checkers);
  // The step from a checking slider to the king, used below to bar retreat along the same line.
  // Pawns count as 0 since their attack does not reach beyond the king.
  auto direction = [&](int c) { return (theirs[kPawn] & SquareBit(c)) ? 0 : LineDirection[c][s]; };
  int d1 = 0, d2 = 0;
  // 64 is no square, so the en passant test further down cannot match when there is no checker.
  int checker = 64;
  // The enemy king's square is a target from the start, so a move that takes the king is written
  // as well. With one checker, its own square and the squares between it and the king are added.
  Bitboard targets = SetMask[p.king_square[opp]];
  if (count >= 1) {
    Bitboard rest = checkers;
    checker = LowestSquare(rest);
    d1 = direction(checker);
    if (count >= 2)
      d2 = direction(LowestSquare(rest));
    else
      targets |= SquaresBetween[s][checker] | SquareBit(checker);
  }

  // King moves: not onto attacked squares, not beside the enemy king, not further along a checking line.
  {
    const int enemy_king = p.king_square[opp];
    Bitboard moves = KingAttacks[s] & ~mine[0];
    while (moves) {
      int t = NextSquare<wtm>(moves);
      // An own pawn placed on t would attack exactly the squares from which enemy pawns attack t.
      if (PawnAttacks[wtm][t] & theirs[kPawn]) continue;
      if (KnightAttacks[t] & theirs[kKnight]) continue;
      if (BishopAttacks(t, occupied) & (theirs[kBishop] | theirs[kQueen])) continue;
      if (RookAttacks(t, occupied) & (theirs[kRook] | theirs[kQueen])) continue;
      if (KingAttacks[t] & SetMask[enemy_king]) continue;
      // The king is still part of `occupied` and hides the squares behind it from the slider tests
      // above. Example: a rook on e8 checks the king on e4; e3 looks screened, but the step e4-e3
      // has the same direction as e8-e4 and is refused.
      int d = LineDirection[s][t];
      if (d == d1 || d == d2) continue;
      out(MoveWord(s, t, kKing, VictimKind<wtm>(p, t)));
    }
  }
  // Against two checkers no single capture or block answers both, so only king moves count.
  if (count != 1) return;

  // A pinned man can be skipped outright: it may move only along its pin line, and there it can
  // neither take nor block a checker on another line.
  auto not_pinned = [&](int q) {
    int d = LineDirection[s][q];
    if (d < 0) d = -d;
    return d == 0 || !PinnedAlongDirection<wtm>(p, q, d, occupied);
  };
  // The kind is a template argument of the lambda's call operator, which is why the calls below
  // spell out `template operator()`.
  auto blockers = [&]<int kind>(Bitboard men, auto attacks) {
    while (men) {
      int from = NextSquare<wtm>(men);
      if (!not_pinned(from)) continue;
      const Move base = MoveWord(from, 0, kind);
      for (Bitboard set = attacks(from) & targets; set;) {
        int to = NextSquare<wtm>(set);
        out(base | static_cast<Move>(to << 6) | static_cast<Move>(VictimKind<wtm>(p, to) << 15));
      }
    }
  };
  blockers.template operator()<kKnight>(mine[kKnight], [](int q) { return KnightAttacks[q]; });
  blockers.template operator()<kBishop>(mine[kBishop], [occupied](int q) { return BishopAttacks(q, occupied); });
  blockers.template operator()<kRook>(mine[kRook], [occupied](int q) { return RookAttacks(q, occupied); });
  blockers.template operator()<kQueen>(mine[kQueen], [occupied](int q) { return QueenAttacks(q, occupied); });

  const Bitboard pawns = mine[kPawn];
  if (!pawns) return;
  constexpr int kPush = wtm ? 8 : -8;
  const Bitboard last_rank = RankMask[wtm ? 7 : 0];
  const Bitboard empty = ~occupied;
  const Bitboard single = PawnPushes<wtm>(pawns) & empty;
  // Only the final square has to be a target; the crossed square need only be empty, which
  // `single` ensures.
  for (Bitboard set = PawnPushes<wtm>(single & (wtm ? Rank3Mask : Rank6Mask)) & empty & targets; set;) {
    int to = NextSquare<wtm>(set);
    if (PinnedOnKing<wtm>(p, to - 2 * kPush, occupied)) continue;
    out(MoveWord(to - 2 * kPush, to, kPawn));
  }
  // All four promotions are written together, because evasions come from one run and not from a
  // split into captures and quiet moves.
  auto promotions = [&](int from, int to, int victim) {
    out(MoveWord(from, to, kPawn, victim, kQueen));
    out(MoveWord(from, to, kPawn, victim, kRook));
    out(MoveWord(from, to, kPawn, victim, kBishop));
    out(MoveWord(from, to, kPawn, victim, kKnight));
  };
  for (Bitboard set = single & targets; set;) {
    int to = NextSquare<wtm>(set);
    int from = to - kPush;
    if (PinnedOnKing<wtm>(p, from, occupied)) continue;
    if (SquareBit(to) & last_rank)
      promotions(from, to, 0);
    else
      out(MoveWord(from, to, kPawn));
  }
  const int ep = block->position_state[ply].enpassant;
  // The en passant square survives this mask only if it is itself a target, that is when the
  // capturing pawn blocks the check by landing there.
  Bitboard capture_targets = targets & (theirs[0] | (ep ? SquareBit(ep) : 0));
  // The checker may be the pawn that has just pushed two squares: taking it en passant also answers.
  if (ep && checker == ep + (wtm ? -8 : 8)) capture_targets |= SquareBit(ep);
  PawnCaptures<wtm>(pawns, capture_targets, [&](int from, int to) {
    if (PinnedOnKing<wtm>(p, from, occupied)) return;
    int victim = VictimKind<wtm>(p, to);
    if (SquareBit(to) & last_rank)
      promotions(from, to, victim);
    else
      out(MoveWord(from, to, kPawn, victim ? victim : kPawn));
  });
}

// Where a generator may write up to: the end of the block's move list when the list lies inside it,
// else a local list of kMaxMovesPerPosition entries.
inline Move* ListLimit(SearchBlock* block, Move* list) {
  // The addresses are compared as integers because ordering pointers into unrelated arrays is not
  // defined by the language. A list starting exactly at the end of the block's list counts as
  // inside it and has no room left.
  auto at = reinterpret_cast<std::uintptr_t>(list);
  auto begin = reinterpret_cast<std::uintptr_t>(block->move_list);
  auto end = reinterpret_cast<std::uintptr_t>(MoveListLimit(block));
  if (at >= begin && at <= end) return MoveListLimit(block);
  return list + kMaxMovesPerPosition;
}

// More than any generator can write for the side's men: 27 per piece, 12 per pawn, 2 castlings.
inline long MoveBound(const Position& p, int wtm) {
  // The king is counted among the pieces. 27 is a queen's most moves on an open board, and 12 is
  // three squares on the last rank times four promotions. Eight pieces and eight pawns give 216 +
  // 96 + 2 = 314.
  const Bitboard* mine = p.piece_boards[wtm];
  return 27L * PopCount(mine[0] & ~mine[kPawn]) + 12L * PopCount(mine[kPawn]) + 2;
}

// Picks the output form once per run, so the usual case pays for no limit test at each move. The
// body is a generic lambda, compiled for both forms, and receives `out` by reference so that its
// advanced `next` can be returned.
template <class Body>
inline Move* Generate(SearchBlock* block, int wtm, Move* list, Body body) {
  Move* limit = ListLimit(block, list);
  if (limit - list >= MoveBound(block->pos, wtm)) {
    Output<false> out{list, limit};
    body(out);
    return out.next;
  }
  Output<true> out{list, limit};
  body(out);
  return out.next;
}

}  // namespace

// Returns one past the last move written, so a caller can pass the result as the start of the next
// run, as MoveIsLegal does with GenerateNonCaptures.
Move* GenerateCaptures(SearchBlock* block, int ply, int wtm, Move* list) {
  return Generate(block, wtm, list, [&](auto& out) {
    if (wtm)
      Captures<1>(block, ply, out);
    else
      Captures<0>(block, ply, out);
  });
}

// The ply selects the castling rights to read; they must belong to the position now on the board.
Move* GenerateNonCaptures(SearchBlock* block, int ply, int wtm, Move* list) {
  return Generate(block, wtm, list, [&](auto& out) {
    if (wtm)
      NonCaptures<1>(block, ply, out);
    else
      NonCaptures<0>(block, ply, out);
  });
}

// The ply parameter is unnamed and unused, but keeps the signature the same as that of the other
// generators.
Move* GenerateQuietChecks(SearchBlock* block, int, int wtm, Move* list) {
  return Generate(block, wtm, list, [&](auto& out) {
    if (wtm)
      QuietChecks<1>(block, out);
    else
      QuietChecks<0>(block, out);
  });
}

// Uses the ply only for the en passant square; the checkers are found afresh from the board.
Move* GenerateEvasions(SearchBlock* block, int ply, int wtm, Move* list) {
  return Generate(block, wtm, list, [&](auto& out) {
    if (wtm)
      Evasions<1>(block, ply, out);
    else
      Evasions<0>(block, ply, out);
  });
}

}  // namespace tolvak

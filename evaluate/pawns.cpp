// The pawn structure (cached in the pawn hash), the passed pawns, and the races of passed pawns in
// pawn endings.
#include <bit>
#include <cstdlib>

#include "board/tables.h"
#include "evaluate/evaluate.h"
#include "evaluate/evaluate_helpers.h"
#include "evaluate/pawn_hash.h"
#include "evaluate/personality.h"

namespace tolvak {

using namespace evaluate_detail;

namespace {

// [phase][colour][rank]
constexpr int CandidatePawnBonus[2][2][8] = {{{0, 0, 36, 16, 8, 4, 4, 0}, {0, 4, 4, 8, 16, 36, 0, 0}},
                                             {{0, 0, 48, 32, 16, 9, 9, 0}, {0, 9, 9, 16, 32, 48, 0, 0}}};
// [colour of the sheltered king][rank of the nearest enemy pawn]
constexpr int PawnStormPenalty[2][8] = {{0, 0, 0, 1, 2, 3, 0, 0}, {0, 0, 3, 2, 1, 0, 0, 0}};
// By relative rank.
constexpr int PassedRankScale[8] = {0, 3, 3, 15, 35, 60, 100, 0};
constexpr int PassedKingWeight[8] = {0, 0, 0, 2, 7, 19, 31, 0};

// Files of each wing of the shelter counts: f-h, d-f, c-e, a-c.
constexpr int kWingFirstFile[4] = {5, 3, 2, 0};

}  // namespace

void EvaluatePawns(SearchBlock* block, int c) {
  const Position& p = block->pos;
  PawnHashEntry& entry = block->pawn_score;
  const int e = c ^ 1;
  const int step = c ? 8 : -8;
  const int rank7 = c ? 6 : 1;
  const Bitboard own = Pawns(p, c);
  const Bitboard enemy = Pawns(p, e);
  const Bitboard all = own | enemy;
  int mg = 0, eg = 0;
  entry.pawn_files[c] = 0;
  entry.passed_files[c] = 0;

  // 1. The safe-advance set: squares the pawns can reach safely, pawn by pawn.
  Bitboard safe = 0;
  for (Bitboard b = own; b; b &= b - 1) {
    int sq = LeastSignificantBit(b);
    entry.pawn_files[c] |= static_cast<std::uint8_t>(1u << File(sq));
    int cur = sq;
    while (Rank(cur) != rank7) {
      safe |= SetMask[cur];
      int ahead = cur + step;
      if (all & SetMask[ahead]) break;
      int d = PopCount(own & PawnAttacks[e][ahead]);
      int a = PopCount(enemy & PawnAttacks[c][ahead]);
      cur = ahead;
      if (a > d) break;
    }
  }

  // 2. Each pawn, lowest square first.
  for (Bitboard b = own; b; b &= b - 1) {
    const int s = LeastSignificantBit(b);
    const int f = File(s);
    const int r = Rank(s);
    const Bitboard file_mask = FileMask[f];
    const bool enemy_on_file = (enemy & file_mask) != 0;
    // 2.1 Square table.
    mg += PawnSquareTable[0][c][s];
    eg += PawnSquareTable[1][c][s];

    // 2.2 Isolated (which skips 2.3 to 2.5).
    const bool isolated = (own & AdjacentFilesMask[s]) == 0;
    if (isolated) {
      mg -= PawnIsolated[0];
      eg -= PawnIsolated[1];
      if (!enemy_on_file) {
        mg -= PawnIsolated[0] / 2;
        eg -= PawnIsolated[1] / 2;
      }
    } else {
      // 2.3 Weak: no safe square ahead on its file that own pawns hold, and no safe square to be defended
      // from.
      bool supported = false;
      Bitboard ahead = safe & DirectionalRays[c ? kRayPlus8 : kRayMinus8][s];
      for (; ahead && !supported; ahead &= ahead - 1) {
        int x = LeastSignificantBit(ahead);
        int d = PopCount(own & PawnAttacks[e][x]);
        int a = PopCount(enemy & PawnAttacks[c][x]);
        supported = d >= 1 && a <= d;
      }
      if (!supported) supported = (safe & PawnAttacks[e][s]) != 0;
      if (!supported) {
        mg -= PawnWeak[0];
        eg -= PawnWeak[1];
        if (!enemy_on_file) mg -= PawnWeak[0] / 2;
      }
      // 2.4 Doubled: each pawn of the file pays.
      if (PopCount(own & file_mask) > 1) {
        mg -= PawnDoubled[0];
        eg -= PawnDoubled[1];
      }
      // 2.5 Duo.
      if (own & ConnectedMask[s]) {
        mg += PawnDuo[0];
        eg += PawnDuo[1];
      }
    }

    // 2.6 Passed.
    const bool passed = (enemy & PassedPawnMask[c][s]) == 0;
    if (passed) entry.passed_files[c] |= static_cast<std::uint8_t>(1u << f);

    // 2.7 Candidate: a free path to a square from which it would be passed.
    if (!passed && !isolated && !enemy_on_file && (PawnAttacks[c][s] & enemy) == 0) {
      int k = 0, l = 1, g = s;
      while (Rank(g) != rank7) {
        if (all & SetMask[g + step]) break;
        k = PopCount(safe & PawnAttacks[e][g]);
        l = PopCount(enemy & PawnAttacks[c][g]);
        if (l > 0) break;
        g += step;
      }
      if (k >= l && (enemy & PassedPawnMask[c][g + step]) == 0) {
        mg += CandidatePawnBonus[0][c][r];
        eg += CandidatePawnBonus[1][c][r];
      }
    }

    // 2.8 Hidden passer: blocked on the 6th, with a pawn behind on a neighbour file that can break through.
    if (RelativeRank[c][r] == 5 && (enemy & SetMask[s + step])) {
      bool hidden = false;
      if (f < 7) hidden = (own & SetMask[s - step + 1]) && !(enemy & ShelterMasks[c ? 1 : 0][f]);
      if (!hidden && f > 0) hidden = (own & SetMask[s - step - 1]) && !(enemy & ShelterMasks[c ? 3 : 2][f]);
      if (hidden) {
        mg += HiddenPassedPawn[0];
        eg += HiddenPassedPawn[1];
      }
    }
  }

  // 3. Shelter counts of c's king on each wing.
  for (int wing = 0; wing < 4; ++wing) {
    int sum = 0;
    for (int file = kWingFirstFile[wing]; file < kWingFirstFile[wing] + 3; ++file) {
      const Bitboard fm = FileMask[file];
      if (!(all & fm)) {
        sum += KingSafeOpenFile[file];
        continue;
      }
      if (enemy & fm) {
        int nearest = MostAdvanced(enemy & fm, e);
        sum += PawnStormPenalty[c][Rank(nearest)];
      } else {
        sum += KingSafeHalfOpenFile[file] / 2;
      }
      if (!(own & fm))
        sum += KingSafeHalfOpenFile[file];
      else if (own & SetMask[RelativeSquare[c][SquareOf(file, 1)]])
        sum += 0;
      else if (own & SetMask[RelativeSquare[c][SquareOf(file, 2)]])
        sum += 1;
      else
        sum += 2;
    }
    entry.shelter[wing][c] = static_cast<std::uint8_t>(sum);
  }

  // 4. Into the entry, from White's point of view.
  entry.score_mg += mg * ColourSign[c];
  entry.score_eg += eg * ColourSign[c];
}

void EvaluatePawnStructure(SearchBlock* block) {
  PawnHashEntry& entry = block->pawn_score;
  const std::uint64_t key = block->pos.pawn_hash_key;
  // 1. The block's own copy when it is this structure's; 2. else the table's slot on a hit; 3. else
  // evaluated now and stored.
  if (entry.key != key) {
    if (PawnHashRead(key, &entry) == key) {
      entry.key = key;
    } else {
      entry.key = key;
      entry.score_mg = 0;
      entry.score_eg = 0;
      EvaluatePawns(block, kBlack);
      EvaluatePawns(block, kWhite);
      PawnHashWrite(entry);
    }
  }
  // 4. Into the block's sums.
  block->score_mg += entry.score_mg;
  block->score_eg += entry.score_eg;
}

void EvaluatePassedPawns(SearchBlock* block, int c) {
  if (!block->pawn_score.passed_files[c]) return;
  const Position& p = block->pos;
  const int e = c ^ 1;
  const int step = c ? 8 : -8;
  const Bitboard own_pawns = Pawns(p, c);
  const Bitboard occupied = Occupied(p);
  const bool rooks = (p.piece_boards[kWhite][kRook] | p.piece_boards[kBlack][kRook]) != 0;
  int mg = 0, eg = 0;
  // 1. Each passed file, lowest first.
  for (unsigned files = block->pawn_score.passed_files[c]; files; files &= files - 1) {
    // 1.1 The most advanced pawn of the file, its rank and the square ahead.
    const int f = std::countr_zero(files);
    const int s = MostAdvanced(own_pawns & FileMask[f], c);
    const int i = RelativeRank[c][Rank(s)];
    const int a = s + step;
    // 1.2 Base values, higher for a connected passer.
    int bm = 200, be = 220;
    if (own_pawns & ConnectedMask[s]) {
      bm = 220;
      be = 285;
    }
    // 1.3 A rook behind it.
    if (rooks) {
      Bitboard behind = occupied & DirectionalRays[c ? kRayMinus8 : kRayPlus8][s];
      if (behind) {
        int man = c ? MostSignificantBit(behind) : LeastSignificantBit(behind);
        if (p.piece_boards[c][kRook] & SetMask[man]) {
          bm += 20;
          be += 60;
        } else if (p.piece_boards[e][kRook] & SetMask[man]) {
          bm -= 20;
          be -= 60;
        }
      }
    }
    // 1.4 A man in its way.
    if (p.piece_boards[e][0] & SetMask[a]) {
      bm -= 95;
      be -= 95;
    } else if (p.piece_boards[c][0] & SetMask[a]) {
      bm -= 45;
      be -= 45;
    }
    // 1.5 Scaled by rank; in the endgame the nearer king counts.
    mg += bm * PassedRankScale[i] / 100;
    eg += be * PassedRankScale[i] / 100;
    eg -= PassedKingWeight[i] * (KingDistance(p.king_square[c], a) - KingDistance(p.king_square[e], a));
  }
  // 2. An outside passer.
  if (OutsidePasserTable[block->pawn_score.passed_files[c]][block->pawn_score.pawn_files[e]]) {
    mg += OutsidePassedPawn[0];
    eg += OutsidePassedPawn[1];
  }
  // 3. Into the block's sums.
  block->score_mg += mg * ColourSign[c];
  block->score_eg += eg * ColourSign[c];
}

int SquareParityTest(int flag, int a, int b) {
  int c = std::abs(Rank(a) - Rank(b));
  if (c <= 1) return 1;
  int d = std::abs(File(a) - File(b));
  if (flag && ((c & 1) || (d & 1))) {
    if (c & 1) {
      if (d & 1) d -= 1;
      c -= 1;
    } else {
      d -= 1;
    }
  }
  return (c & 1) == 0 && (d & 1) == 0;
}

void EvaluatePassedPawnRaces(SearchBlock* block, int wtm) {
  const Position& p = block->pos;
  int best[2] = {8, 8};
  int tempo[2] = {0, 0};
  for (int e = kBlack; e <= kWhite; ++e) {
    const int g = e ^ 1;
    const Bitboard pawns = Pawns(p, e);
    const int ek = p.king_square[e];
    const int gk = p.king_square[g];
    // 1. King and pawns against a bare king: a pawn behind its king that the king escorts home.
    if (pawns && !Pawns(p, g) && p.piece_count[kBlack][0] == 0 && p.piece_count[kWhite][0] == 0) {
      const int king_rank = RelativeRank[e][Rank(ek)];
      for (Bitboard b = pawns; b; b &= b - 1) {
        const int s = LeastSignificantBit(b);
        const int pawn_rank = RelativeRank[e][Rank(s)];
        if (king_rank <= pawn_rank) continue;
        bool award = false;
        if (File(s) == 0 || File(s) == 7) {
          const int king_file = File(s) == 0 ? 1 : 6;
          const int corner = SquareOf(File(s), e ? 7 : 0);
          award = File(ek) == king_file && KingDistance(ek, corner) < KingDistance(gk, corner);
        } else {
          if (KingDistance(ek, s) < KingDistance(gk, s))
            award = king_rank - pawn_rank >= 2 || king_rank == 5;
          if (!award && king_rank - pawn_rank == 1) award = SquareParityTest(wtm == e, ek, gk) == 1;
        }
        if (award) {
          block->score_eg += PawnCanPromote * ColourSign[e];
          return;
        }
      }
    }
    // 2. Unstoppable passers against a king without pieces: the fewest moves to promote.
    if (p.piece_count[g][0] == 0 && block->pawn_score.passed_files[e]) {
      for (unsigned files = block->pawn_score.passed_files[e]; files; files &= files - 1) {
        const int f = std::countr_zero(files);
        const int s = MostAdvanced(pawns & FileMask[f], e);
        // 2.1 Whether the king catches it with the actual side to move, and whether the move decides.
        const Bitboard r1 = PawnRaceSquares[2 * e + wtm][s] & SetMask[gk];
        const Bitboard r2 = PawnRaceSquares[2 * e + 1 - wtm][s] & SetMask[gk];
        tempo[g] = r1 != r2;
        if (r1) continue;
        // 2.2 Moves to promote: one more past its own king, never on a rook file; one less from the start.
        int n = e ? 7 - Rank(s) : Rank(s);
        if (File(ek) == f && RelativeRank[e][Rank(ek)] > RelativeRank[e][Rank(s)]) n = (f == 0 || f == 7) ? 100 : n + 1;
        if (RelativeRank[e][Rank(s)] == 1) n -= 1;
        // 2.3 The fastest of this side.
        if (n < best[e]) best[e] = n;
      }
    }
  }
  // 3. The race: one side's unstoppable passer alone, or the faster one when only its side has the tempo.
  const int bw = best[kWhite], bb = best[kBlack];
  const int bonus = PawnCanPromote + 50;
  if ((bw == 8 && bb == 8) || (tempo[kWhite] && tempo[kBlack])) return;
  if (bw < 8 && bb == 8) {
    block->score_eg += bonus - 10 * bw;
  } else if (bb < 8 && bw == 8) {
    block->score_eg -= bonus - 10 * bb;
  } else if (bw < bb && tempo[kWhite] && !tempo[kBlack]) {
    block->score_eg += bonus - 10 * bw;
  } else if (bb < bw && tempo[kBlack] && !tempo[kWhite]) {
    block->score_eg -= bonus - 10 * bb;
  }
}

}  // namespace tolvak

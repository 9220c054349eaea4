#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <random>

#include "board/tables.h"
#include "board_test_support.h"
#include "board/mobility_defaults.h"

namespace tolvak {
namespace {

constexpr int a1 = 0, b1 = 1, c1 = 2, d1 = 3, e1 = 4, h1 = 7, a2 = 8, b3 = 17, a3 = 16, a4 = 24, d4 = 27,
              e2 = 12, e7 = 52, d7 = 51, f7 = 53, d8 = 59, e8 = 60, f8 = 61, h8 = 63;

Bitboard Bits(std::initializer_list<int> squares) {
  Bitboard b = 0;
  for (int s : squares) b |= SquareBit(s);
  return b;
}

// Rays from the square up to and including the first occupied square, by plain stepping.
Bitboard WalkRays(int square, Bitboard occupied, bool diagonal) {
  static const int kDiag[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  static const int kStraight[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  const int (*steps)[2] = diagonal ? kDiag : kStraight;
  Bitboard attacks = 0;
  for (int d = 0; d < 4; ++d) {
    for (int f = File(square) + steps[d][0], r = Rank(square) + steps[d][1]; f >= 0 && f < 8 && r >= 0 && r < 8;
         f += steps[d][0], r += steps[d][1]) {
      attacks |= SquareBit(r * 8 + f);
      if (occupied & SquareBit(r * 8 + f)) break;
    }
  }
  return attacks;
}

class Tables : public ::testing::Test {
 protected:
  void SetUp() override { testing::EnsureTables(); }
};

TEST_F(Tables, SliderLookupsAndMobilityEqualARayWalk) {
  std::mt19937_64 random(20240601);
  for (int square = 0; square < 64; ++square) {
    for (int i = 0; i < 3000; ++i) {
      // Sparse, medium and dense occupancies.
      Bitboard occupied = random();
      if (i % 3 == 0) occupied &= random() & random();
      if (i % 3 == 1) occupied &= random();
      Bitboard bishop = WalkRays(square, occupied, true);
      Bitboard rook = WalkRays(square, occupied, false);
      ASSERT_EQ(BishopAttacks(square, occupied), bishop) << square << " " << occupied;
      ASSERT_EQ(RookAttacks(square, occupied), rook) << square << " " << occupied;
      Bitboard reach = bishop | SquareBit(square);
      int value = -10;
      for (int k = 0; k < 4; ++k) value += PopCount(reach & MobilityRings[k]) * kDefaultBishopMobilityWeights[k];
      ASSERT_EQ(BishopMobilityOf(square, occupied), value);
      reach = rook | SquareBit(square);
      int index = -1;
      for (int k = 0; k < 4; ++k) index += PopCount(reach & MobilityFilePairs[k]) * kDefaultRookMobilityWeights[k];
      ASSERT_EQ(RookMobilityOf(square, occupied), kDefaultRookMobilityCurve[index]);
    }
  }
}

// Every occupancy subset of every square's relevant squares (the rays without their edge squares), with
// the squares outside them filled at random: the lookups equal the ray walk.
TEST_F(Tables, SliderLookupsForEveryRelevantOccupancy) {
  std::mt19937_64 random(7);
  for (int square = 0; square < 64; ++square) {
    for (bool diagonal : {true, false}) {
      const Bitboard rays = WalkRays(square, 0, diagonal);
      // The relevant squares: those whose occupancy alone changes the attack set.
      Bitboard relevant = 0;
      for (Bitboard r = rays; r; r &= r - 1) {
        int d = std::countr_zero(r);
        if (WalkRays(square, SquareBit(d), diagonal) != rays) relevant |= SquareBit(d);
      }
      ASSERT_EQ(relevant, (diagonal ? BishopMagics : RookMagics)[square].mask) << square;
      Bitboard subset = 0;
      do {
        Bitboard occupied = subset | (random() & ~relevant);
        ASSERT_EQ(diagonal ? BishopAttacks(square, occupied) : RookAttacks(square, occupied),
                  WalkRays(square, occupied, diagonal))
            << square << " " << occupied;
        subset = (subset - relevant) & relevant;
      } while (subset);
    }
  }
}

// The fixed tables are constants: they hold their values before any start-up code runs (a static
// initialiser of another file reading them never sees zeros).
TEST(FixedTables, AreCompileTimeConstants) {
  static_assert(SetMask[64] == 0 && ClearMask[64] == 0);
  static_assert(KnightAttacks[0] == ((Bitboard{1} << 10) | (Bitboard{1} << 17)));
  static_assert(KingAttacks[64] == 0 && BishopRays[64] == 0 && RookRays[64] == 0);
  static_assert(SquaresBetween[0][63] == 0x0040201008040200ull);
  static_assert(LineDirection[63][0] == -9);
  static_assert(PawnRaceSquares[3][12] == 0xFFFFFFFFFFFF0000ull);
  static_assert(TransRefClearMask == 0xE7FFFFFFFFFE0000ull);
  EXPECT_EQ(OutsidePasserTable[1][128], 1);
  EXPECT_EQ(LSB16[0], 16);
}

TEST_F(Tables, HandCheckedValues) {
  EXPECT_EQ(MostSignificantBit(0), 64);
  EXPECT_EQ(LeastSignificantBit(0), 64);
  EXPECT_EQ(MostSignificantBit(Bits({a1, h8})), 63);
  EXPECT_EQ(LeastSignificantBit(Bits({a1, h8})), 0);
  EXPECT_EQ(LSB16[0], 16);
  EXPECT_EQ(MSB16[0], 64);
  EXPECT_EQ(LSB8[0], 8);
  EXPECT_EQ(MSB8[0], 8);
  EXPECT_EQ(MSB16[0x8001], 15);
  EXPECT_EQ(PopCount8[0xF1], 5);
  EXPECT_EQ(SetMask[64], 0u);
  EXPECT_EQ(ClearMask[64], 0u);
  EXPECT_EQ(ClearMask[e1], ~SquareBit(e1));
  EXPECT_EQ(RookAttacks(a1, Bits({a1, a4, d1})), Bits({a2, a3, a4, b1, c1, d1}));
  EXPECT_EQ(BishopAttacks(d4, 0), BishopRays[d4]);
  EXPECT_EQ(SquaresBetween[a1][h8], 0x0040201008040200ull);
  EXPECT_EQ(SquaresBetween[a1][b3], 0u);
  EXPECT_EQ(SquaresBetween[a1][a2], 0u);
  EXPECT_EQ(LineDirection[e1][e8], 8);
  EXPECT_EQ(LineDirection[h8][a1], -9);
  EXPECT_EQ(LineDirection[a1][b3], 0);
  EXPECT_EQ(LineDirection[a1][a1], 0);
  EXPECT_EQ(RookRays[a1], FileMask[0] | RankMask[0]);
  EXPECT_EQ(TransRefClearMask, 0xE7FFFFFFFFFE0000ull);
  // Pawn attacks: white one rank up, black one rank down, none off the board.
  EXPECT_EQ(PawnAttacks[kWhite][e2], Bits({19, 21}));
  EXPECT_EQ(PawnAttacks[kBlack][e7], Bits({43, 45}));
  EXPECT_EQ(PawnAttacks[kWhite][h8], 0u);
  EXPECT_EQ(PawnAttacks[kBlack][a1], 0u);
  EXPECT_EQ(PawnAttacks[kWhite][a1], Bits({9}));
  EXPECT_EQ(KnightAttacks[a1], Bits({10, 17}));
  EXPECT_EQ(KingAttacks[h1], Bits({6, 14, 15}));
  EXPECT_EQ(DirectionalRays[kRayPlus7][h1], Bits({14, 21, 28, 35, 42, 49, 56}));
  EXPECT_EQ(DirectionalRays[kRayMinus8][e1], 0u);
  // Bishop on a1 of an empty board: -10 + 1x2 + 2x2 + 3x2 + 4x2.
  EXPECT_EQ(BishopMobilityOf(a1, 0), 10);
  // A rook alone on d4 reaches the top of the curve.
  EXPECT_EQ(RookMobilityOf(d4, 0), 32);
}

TEST_F(Tables, PawnMasks) {
  EXPECT_EQ(PawnRaceSquares[3][e2], 0xFFFFFFFFFFFF0000ull);
  EXPECT_EQ(PawnRaceSquares[3][e7], Bits({d7, e7, f7, d8, e8, f8}));
  EXPECT_EQ(PawnRaceSquares[0][a1], 0u);
  // Files as bit masks: a = 1, b = 2, ... h = 128.
  EXPECT_EQ(OutsidePasserTable[1][128], 1);
  EXPECT_EQ(OutsidePasserTable[1 | 128][8 | 16], 2);
  EXPECT_EQ(OutsidePasserTable[1][2], 0);
  EXPECT_EQ(OutsidePasserTable[1][4], 1);
  EXPECT_EQ(EnPassantNeighbours[a4], Bits({a4 + 1}));
  EXPECT_EQ(EnPassantNeighbours[e2], 0u);
  EXPECT_EQ(PassedPawnMask[kWhite][e7], Bits({d8, e8, f8}));
  EXPECT_EQ(PawnAttackSpan[kWhite][e2], Bits({d1, f8 - 56}));
  EXPECT_EQ(PawnAttackSpan[kWhite][e8], 0u);
  EXPECT_EQ(AdjacentFilesMask[a1], FileMask[1]);
  EXPECT_EQ(DuoMask[a1], 0u);
  EXPECT_EQ(DuoMask[e2], Bits({11, 13}));
  EXPECT_EQ(ConnectedMask[e2], Bits({3, 5, 11, 13, 19, 21}));
  EXPECT_EQ(ShelterMasks[0][6], Bits({15, 23}));
  EXPECT_EQ(ShelterMasks[3][1], Bits({40, 48}));
  EXPECT_EQ(DarkSquaresMask & SquareBit(a1), SquareBit(a1));
}

// Lines between every pair of squares, and the rays and step tables, from plain geometry.
TEST_F(Tables, LinesRaysAndStepTablesOnEverySquare) {
  for (int from = 0; from < 64; ++from) {
    for (int to = 0; to < 64; ++to) {
      const int df = File(to) - File(from), dr = Rank(to) - Rank(from);
      const bool line = from != to && (df == 0 || dr == 0 || std::abs(df) == std::abs(dr));
      const int step = line ? (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0) : 0;
      Bitboard between = 0;
      if (line)
        for (int s = from + step; s != to; s += step) between |= SquareBit(s);
      ASSERT_EQ(LineDirection[from][to], step) << from << " " << to;
      ASSERT_EQ(SquaresBetween[from][to], between) << from << " " << to;
      const int adf = std::abs(df), adr = std::abs(dr);
      ASSERT_EQ((KnightAttacks[from] >> to) & 1, (adf == 1 && adr == 2) || (adf == 2 && adr == 1)) << from;
      ASSERT_EQ((KingAttacks[from] >> to) & 1, from != to && adf <= 1 && adr <= 1) << from;
      ASSERT_EQ((PawnAttacks[kWhite][from] >> to) & 1, adf == 1 && dr == 1) << from;
      ASSERT_EQ((PawnAttacks[kBlack][from] >> to) & 1, adf == 1 && dr == -1) << from;
      for (int d = 0; d < 8; ++d) ASSERT_EQ((DirectionalRays[d][from] >> to) & 1, step == kRayStep[d]) << d;
      ASSERT_EQ((BishopRays[from] >> to) & 1, line && adf == adr) << from;
      ASSERT_EQ((RookRays[from] >> to) & 1, df == 0 || dr == 0) << from;
    }
  }
}

// Every entry of the square-indexed pawn and evaluation masks, square by square from the rules.
TEST_F(Tables, PawnAndEvaluationMasksFollowTheirRulesOnEverySquare) {
  for (int s = 0; s < 64; ++s) {
    const int f = File(s), r = Rank(s);
    const bool inner_rank = r >= 1 && r <= 6;
    Bitboard duo = 0, connected = 0, passed_w = 0, passed_b = 0, span_w = 0, span_b = 0, adjacent = 0, ep = 0;
    for (int t = 0; t < 64; ++t) {
      const int df = std::abs(File(t) - f), dr = Rank(t) - r;
      const Bitboard bit = SquareBit(t);
      if (inner_rank && df == 1 && dr == 0) duo |= bit;
      if (inner_rank && df == 1 && std::abs(dr) <= 1) connected |= bit;
      if (df <= 1 && dr > 0) passed_w |= bit;
      if (df <= 1 && dr < 0) passed_b |= bit;
      if (df == 1 && dr < 0 && r != 7) span_w |= bit;
      if (df == 1 && dr > 0 && r != 0) span_b |= bit;
      if (df == 1) adjacent |= bit;
      if ((r == 3 || r == 4) && df == 1 && dr == 0) ep |= bit;
    }
    ASSERT_EQ(DuoMask[s], duo) << s;
    ASSERT_EQ(ConnectedMask[s], connected) << s;
    ASSERT_EQ(PassedPawnMask[kWhite][s], passed_w) << s;
    ASSERT_EQ(PassedPawnMask[kBlack][s], passed_b) << s;
    ASSERT_EQ(PawnAttackSpan[kWhite][s], span_w) << s;
    ASSERT_EQ(PawnAttackSpan[kBlack][s], span_b) << s;
    ASSERT_EQ(AdjacentFilesMask[s], adjacent) << s;
    ASSERT_EQ(EnPassantNeighbours[s], ep) << s;
  }
  for (int f = 0; f < 8; ++f) {
    Bitboard rows[4] = {0, 0, 0, 0};
    for (int t = 0; t < 64; ++t) {
      const int df = File(t) - f, r = Rank(t);
      const int side = df >= 1 && df <= 2 ? 0 : df >= -2 && df <= -1 ? 2 : -1;  // toward h, toward a
      if (side < 0) continue;
      if (r == 1 || r == 2) rows[side] |= SquareBit(t);   // ranks 2-3
      if (r == 5 || r == 6) rows[side + 1] |= SquareBit(t);  // ranks 6-7
    }
    for (int row = 0; row < 4; ++row) ASSERT_EQ(ShelterMasks[row][f], rows[row]) << row << " " << f;
  }
  // The single masks and corner patterns the evaluation reads.
  EXPECT_EQ(FilesEtoHMask, 0xF0F0F0F0F0F0F0F0ull);
  EXPECT_EQ(FilesAtoDMask, 0x0F0F0F0F0F0F0F0Full);
  EXPECT_EQ(FilesFtoHMask, 0xE0E0E0E0E0E0E0E0ull);
  EXPECT_EQ(FilesAtoCMask, 0x0707070707070707ull);
  EXPECT_EQ(Rank3Mask, RankMask[2]);
  EXPECT_EQ(Rank6Mask, RankMask[5]);
  EXPECT_EQ(NotAFileMask, ~FileMask[0]);
  EXPECT_EQ(NotHFileMask, ~FileMask[7]);
  EXPECT_EQ(FilesBtoGMask, ~(FileMask[0] | FileMask[7]));
  EXPECT_EQ(InnerSquaresMask, FilesBtoGMask & ~(RankMask[0] | RankMask[7]));
  EXPECT_EQ(FilesAandHMask, FileMask[0] | FileMask[7]);
  EXPECT_EQ(DarkSquaresMask, 0xAA55AA55AA55AA55ull);
  const int g1 = 6, h2 = 15, a7 = 48, h7 = 55, b8 = 57, g8 = 62;
  const Bitboard corners[12] = {CornerH7Mask, CornerH7H8Mask, CornerH7G8H8Mask, CornerH2Mask, CornerH2H1Mask,
                                CornerH2G1H1Mask, CornerA7Mask, CornerA7A8Mask, CornerA7A8B8Mask, CornerA2Mask,
                                CornerA2A1Mask, CornerA2A1B1Mask};
  const Bitboard expected[12] = {Bits({h7}), Bits({h7, h8}), Bits({h7, g8, h8}), Bits({h2}), Bits({h2, h1}),
                                 Bits({h2, g1, h1}), Bits({a7}), Bits({a7, 56}), Bits({a7, 56, b8}), Bits({a2}),
                                 Bits({a2, a1}), Bits({a2, a1, b1})};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(corners[i], expected[i]) << i;
}

// Race squares worked out by hand: the squares from which a king catches the pawn, n moves to promote
// (5 from the start rank), plus e = 1 for the rows that give the king the move.
TEST_F(Tables, PawnRaceSquaresOfHandWorkedPawns) {
  struct Case {
    int row, square;
    Bitboard squares;
  };
  const Case cases[] = {
      {3, e2, 0xFFFFFFFFFFFF0000ull},                 // n = 5: ranks 3-8
      {2, e2, 0xFFFFFFFFFFFFFF00ull},                 // n = 5, e = 1: ranks 2-8
      {3, e7, Bits({d7, e7, f7, d8, e8, f8})},        // n = 1
      {3, 32, 0x0F0F0F0F00000000ull},                 // a5, n = 3: files a-d, ranks 5-8
      {0, 15, Bits({6, 7, 14, 15})},                  // black h2, n = 1: g1, h1, g2, h2
      {0, 25, 0x000000001F1F1F1Full},                 // black b4, n = 3: files a-e, ranks 1-4
      {1, 51, 0x00FFFFFFFFFFFFFFull},                 // black d7, n = 5, e = 1: ranks 1-7
  };
  for (const Case& c : cases) EXPECT_EQ(PawnRaceSquares[c.row][c.square], c.squares) << c.row << " " << c.square;
  // No pawn stands on the first or last rank.
  for (int row = 0; row < 4; ++row)
    for (int f = 0; f < 8; ++f) {
      EXPECT_EQ(PawnRaceSquares[row][f], 0u);
      EXPECT_EQ(PawnRaceSquares[row][56 + f], 0u);
    }
}

// The outside-passer table on file sets worked out by hand (files as bits: a = 1 ... h = 128): 1 when
// the passers reach two files beyond the enemy pawns on one wing, 2 on both wings, and never more than 1
// for a single passer.
TEST_F(Tables, OutsidePasserTableOfHandWorkedFileSets) {
  constexpr int a = 1, b = 2, c = 4, d = 8, e = 16, f = 32, g = 64, h = 128;
  struct Case {
    int passers, enemy_pawns, value;
  };
  const Case cases[] = {
      {a, h, 1},          {a | h, d | e, 2}, {a, b, 0},         {a, c, 1},     {a, 0, 1},
      {a | h, 0, 2},      {h, f, 1},         {h, g, 0},         {b | g, d | e, 2}, {c | f, d | e, 0},
      {a | b, c, 1},      {a | e, a, 1},     {a | e, c | d, 1}, {d, a | h, 0}, {b | h, a | f, 1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(OutsidePasserTable[k.passers][k.enemy_pawns], k.value) << k.passers << " " << k.enemy_pawns;
}

}  // namespace
}  // namespace tolvak

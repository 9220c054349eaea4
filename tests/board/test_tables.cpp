#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <random>

#include "board/tables.h"
#include "board_test_support.h"
#include "evaluate/mobility_defaults.h"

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

TEST_F(Tables, StatedValues) {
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
  auto chebyshev = [](int a, int b) { return std::max(std::abs(File(a) - File(b)), std::abs(Rank(a) - Rank(b))); };
  for (int s = 0; s < 64; ++s) {
    const int f = File(s), r = Rank(s);
    const bool inner_rank = r >= 1 && r <= 6;
    Bitboard duo = 0, connected = 0, passed_w = 0, passed_b = 0, span_w = 0, span_b = 0, adjacent = 0, ep = 0;
    Bitboard race[4] = {0, 0, 0, 0};
    const int white_moves = r == 1 ? 5 : 7 - r, black_moves = r == 6 ? 5 : r;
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
      if (inner_rank) {
        const int to_black = chebyshev(t, f), to_white = chebyshev(t, 56 + f);
        if (to_black <= black_moves) race[0] |= bit;
        if (to_black <= black_moves + 1) race[1] |= bit;
        if (to_white <= white_moves + 1) race[2] |= bit;
        if (to_white <= white_moves) race[3] |= bit;
      }
    }
    ASSERT_EQ(DuoMask[s], duo) << s;
    ASSERT_EQ(ConnectedMask[s], connected) << s;
    ASSERT_EQ(PassedPawnMask[kWhite][s], passed_w) << s;
    ASSERT_EQ(PassedPawnMask[kBlack][s], passed_b) << s;
    ASSERT_EQ(PawnAttackSpan[kWhite][s], span_w) << s;
    ASSERT_EQ(PawnAttackSpan[kBlack][s], span_b) << s;
    ASSERT_EQ(AdjacentFilesMask[s], adjacent) << s;
    ASSERT_EQ(EnPassantNeighbours[s], ep) << s;
    for (int row = 0; row < 4; ++row) ASSERT_EQ(PawnRaceSquares[row][s], race[row]) << row << " " << s;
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

// The outside-passer table for every pair of file sets, from its rule.
TEST_F(Tables, OutsidePasserTableFollowsItsRule) {
  for (int a = 0; a < 256; ++a) {
    const int x = a ? std::countr_zero(static_cast<unsigned>(a)) : 8;
    const int y = a ? 31 - std::countl_zero(static_cast<unsigned>(a)) : 8;
    for (int b = 0; b < 256; ++b) {
      const int low_b = b ? std::countr_zero(static_cast<unsigned>(b)) : 8;
      const int high_b = b ? 31 - std::countl_zero(static_cast<unsigned>(b)) : 8;
      const bool below = b == 0 || x <= low_b - 2;
      int z = below ? 1 : 0;
      if (b == 0 || y >= high_b + 2) z = below ? 2 : 1;
      if (std::popcount(static_cast<unsigned>(a)) == 1 && z > 0) z = 1;
      ASSERT_EQ(OutsidePasserTable[a][b], z) << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace tolvak

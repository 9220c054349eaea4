#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tolvak

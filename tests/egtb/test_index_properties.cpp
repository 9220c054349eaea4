// Properties of the index functions over random legal positions of every side, and their symmetries.
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "egtb/enumerations.h"
#include "tb_test_support.h"

namespace tolvak::tbtest {
namespace {

class TbIndexProperties : public ::testing::Test {
 protected:
  void SetUp() override { TbInitEnumerations(); }
};

bool HasPawns(int id) { return tbindex::kRows[id].white[1] + tbindex::kRows[id].black[1] > 0; }
bool HasEpRegion(int id) { return tbindex::kRows[id].white[1] > 0 && tbindex::kRows[id].black[1] > 0; }

// Both kings on the a1-h8 diagonal after the pawnless fold of the side to move's king.
bool KingsOnDiagonalAfterFold(const Placement& p, int side) {
  const int q = TbQuadrantMask[p.king[side]];
  const int ks = p.king[side] ^ q, ko = p.king[1 - side] ^ q;
  return (ks & 7) == (ks >> 3) && (ko & 7) == (ko >> 3);
}

// Swaps the first two like men of every kind in their slots.
Placement SlotsSwapped(const Placement& p) {
  Placement m = p;
  for (int colour = 0; colour < 2; ++colour)
    for (int kind = 1; kind <= 5; ++kind)
      if (p.count[colour][kind] >= 2) std::swap(m.men[colour][kind][0], m.men[colour][kind][p.count[colour][kind] - 1]);
  return m;
}

TEST_F(TbIndexProperties, RandomLegalPositionsOfEverySide) {
  std::mt19937 rng(20261226);
  int checked = 0;
  for (int id = 1; id <= kTbTableCount; ++id)
    for (int side = 0; side < 2; ++side) {
      const std::uint64_t entries = EntriesOf(id, side);
      for (int n = 0; n < 12; ++n) {
        Placement p;
        ASSERT_TRUE(RandomLegal(id, side, rng, p)) << id;
        ++checked;
        const std::uint64_t index = IndexUnguarded(id, side, p);
        ASSERT_LT(index, entries) << TablebaseDescriptors[id].name << " side " << side;
        EXPECT_EQ(IndexOf(id, side, p), index);
        EXPECT_EQ(IndexUnguarded(id, side, Mirrored(p, 7)), index) << TablebaseDescriptors[id].name << " left-right";
        EXPECT_EQ(IndexUnguarded(id, side, SlotsSwapped(p)), index) << TablebaseDescriptors[id].name << " slots";
        if (HasPawns(id)) {
          EXPECT_EQ(IndexUnguarded(id, side, Mirrored(p, 56), 1), index) << TablebaseDescriptors[id].name << " invert";
          EXPECT_EQ(IndexUnguarded(id, side, Mirrored(p, 63), 1), index) << TablebaseDescriptors[id].name << " invert";
        } else {
          EXPECT_EQ(IndexUnguarded(id, side, p, 1), index) << TablebaseDescriptors[id].name << " invert ignored";
          EXPECT_EQ(IndexUnguarded(id, side, Mirrored(p, 56)), index) << TablebaseDescriptors[id].name << " top-bottom";
          EXPECT_EQ(IndexUnguarded(id, side, Mirrored(p, 63)), index) << TablebaseDescriptors[id].name << " half turn";
          Placement t = p;  // reflection in the a1-h8 diagonal
          for (int colour = 0; colour < 2; ++colour) {
            t.king[colour] = TbTransposeSquare[p.king[colour]];
            for (int kind = 2; kind <= 5; ++kind)
              for (int i = 0; i < p.count[colour][kind]; ++i) t.men[colour][kind][i] = TbTransposeSquare[p.men[colour][kind][i]];
          }
          if (!KingsOnDiagonalAfterFold(p, side)) {
            EXPECT_EQ(IndexUnguarded(id, side, t), index) << TablebaseDescriptors[id].name << " diagonal";
          }
        }
        // Symmetric rows: black to move is white to move of the colour-reversed position.
        if (side == 1 && (TablebaseDescriptors[id].flags & kTbFlagSymmetric) && HasPawns(id)) {
          EXPECT_EQ(index, IndexUnguarded(id, 0, ColourReversed(p))) << TablebaseDescriptors[id].name;
        }
        // A pawnless row ignores the en passant argument; so does a row without an en passant region.
        if (!HasEpRegion(id)) {
          Placement e = p;
          e.ep = static_cast<int>(rng() % 64);
          EXPECT_EQ(IndexUnguarded(id, side, e), index) << TablebaseDescriptors[id].name << " ep ignored";
        }
      }
    }
  EXPECT_EQ(checked, 880 * 12);
}

// Positions with an en passant capture land in the region after the ordinary range and keep the symmetries.
TEST_F(TbIndexProperties, EnPassantPositionsUseTheirRegion) {
  std::mt19937 rng(7);
  int sides = 0;
  for (int id = 1; id <= kTbTableCount; ++id) {
    if (!HasEpRegion(id)) continue;
    for (int side = 0; side < 2; ++side) {
      const bool forwards = side == 1 && (TablebaseDescriptors[id].flags & kTbFlagSymmetric) && id >= 201;
      ++sides;
      for (int n = 0; n < 20; ++n) {
        Placement p;
        ASSERT_TRUE(RandomLegal(id, side, rng, p, true)) << TablebaseDescriptors[id].name;
        const std::uint64_t index = IndexUnguarded(id, side, p);
        ASSERT_LT(index, EntriesOf(id, side)) << TablebaseDescriptors[id].name << " side " << side;
        Placement plain = p;
        plain.ep = kTbNoEnPassant;
        if (!forwards) {
          // the region lies after every ordinary entry
          EXPECT_GT(index, IndexUnguarded(id, side, plain)) << TablebaseDescriptors[id].name;
        }
        EXPECT_EQ(IndexUnguarded(id, side, Mirrored(p, 7)), index) << TablebaseDescriptors[id].name << " left-right";
        EXPECT_EQ(IndexUnguarded(id, side, Mirrored(p, 56), 1), index) << TablebaseDescriptors[id].name << " invert";
        EXPECT_EQ(IndexUnguarded(id, side, SlotsSwapped(p)), index) << TablebaseDescriptors[id].name << " slots";
      }
    }
  }
  EXPECT_EQ(sides, 2 * (6 + 15 + 15));
}

// No two legal positions in canonical orientation share an index (all positions of these sides).
class TbIndexInjectivity : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { TbInitEnumerations(); }
};

TEST_P(TbIndexInjectivity, NoTwoLegalPositionsShareAnIndex) {
  {
    const char* table = GetParam();
    const int id = RowOf(table);
    const auto& row = tbindex::kRows[id];
    const bool pawns = HasPawns(id);
    for (int side = 0; side < 2; ++side) {
      std::vector<bool> seen(EntriesOf(id, side));
      std::uint64_t positions = 0;
      Placement p;
      for (int colour = 0; colour < 2; ++colour)
        for (int kind = 1; kind <= 5; ++kind) p.count[colour][kind] = (colour == 0 ? row.white : row.black)[kind];
      // the men of these rows: at most one per kind and colour, two men besides the kings
      int kinds[2][2], n = 0;
      for (int colour = 0; colour < 2; ++colour)
        for (int kind = 1; kind <= 5; ++kind)
          if (p.count[colour][kind]) kinds[n][0] = colour, kinds[n++][1] = kind;
      ASSERT_EQ(n, 2);
      bool collision = false;
      auto visit = [&](const Placement& q) {
        if (!Legal(q, side)) return;
        ++positions;
        const std::uint64_t index = IndexUnguarded(id, side, q);
        ASSERT_LT(index, seen.size()) << table;
        if (seen[index] && !collision) {
          collision = true;
          ADD_FAILURE() << table << " side " << side << ": two positions share index " << index;
        }
        seen[index] = true;
      };
      for (int ks = 0; ks < 64; ++ks) {
        const int f = ks & 7, r = ks >> 3;
        if (pawns ? f > 3 : !TbTriangle[ks]) continue;
        for (int ko = 0; ko < 64; ++ko) {
          if (!pawns && f == r && (ko & 7) < (ko >> 3)) continue;
          p.king[side] = ks;
          p.king[1 - side] = ko;
          for (int a = 0; a < 64; ++a)
            for (int b = 0; b < 64; ++b) {
              p.men[kinds[0][0]][kinds[0][1]][0] = a;
              p.men[kinds[1][0]][kinds[1][1]][0] = b;
              p.ep = kTbNoEnPassant;
              visit(p);
              if (id == RowOf("kpkp")) {
                // the pawn of the side not to move may just have advanced two squares
                const int other_pawn = p.men[1 - side][1][0];
                p.ep = side == 0 ? other_pawn + 8 : other_pawn - 8;
                if (p.ep >= 0 && p.ep < 64) visit(p);
              }
            }
        }
      }
      EXPECT_FALSE(collision);
      EXPECT_GT(positions, seen.size() / 2) << table;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SmallSides, TbIndexInjectivity, ::testing::Values("kpkp", "kbnk", "krkp", "knkn"));

}  // namespace
}  // namespace tolvak::tbtest

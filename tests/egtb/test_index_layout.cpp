// Digit order of the layout paths that no hand-checked example covers, and input outside the domain.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "egtb/enumerations.h"
#include "tb_test_support.h"

namespace tolvak::tbtest {
namespace {

class TbIndexLayout : public ::testing::Test {
 protected:
  void SetUp() override { TbInitEnumerations(); }
};

// Moving one man to the next square (nothing in between that it counts) raises its digit by one, so the
// index grows by the product of the radices of the less significant digits.
struct Step {
  const char* table;
  int side;
  const char* white;
  const char* black;
  const char* white_moved;
  const char* black_moved;
  const char* ep;
  std::int64_t delta;
};

const Step kSteps[] = {
    // black to move, E = the own pawn numbered upside down; plain pawn 47, piece 61
    {"kpkp", 1, "Kh1 Pb2", "Ka8 Pd5", "Kh1 Pb2", "Ka8 Pe5", "-", 47},
    {"knkp", 1, "Kh1 Nb3", "Ka8 Pd5", "Kh1 Nb3", "Ka8 Pe5", "-", 61},
    // knpkp black to move: n 60 then p 47
    {"knpkp", 1, "Kh1 Nb3 Pg2", "Ka8 Pd5", "Kh1 Nb3 Ph2", "Ka8 Pd5", "-", 1},
    {"knpkp", 1, "Kh1 Nb3 Pg2", "Ka8 Pd5", "Kh1 Nc3 Pg2", "Ka8 Pd5", "-", 47},
    // plain like pawns 1081 and like pieces 1891 / 1830; a single piece before a lower pair
    {"kppkp", 1, "Kh1 Pb2 Pg3", "Ka8 Pd5", "Kh1 Pc2 Pg3", "Ka8 Pd5", "-", 1},
    {"knnk", 1, "Kh8 Nd5 Nf6", "Kc1", "Kh8 Ne5 Nf6", "Kc1", "-", 1},
    {"kbnnk", 1, "Kh8 Bd5 Nf5 Ng6", "Kc1", "Kh8 Be5 Nf5 Ng6", "Kc1", "-", 1830},
    {"kbnnk", 1, "Kh8 Bd5 Nf5 Ng6", "Kc1", "Kh8 Bd5 Ng5 Ng6", "Kc1", "-", 1},
    // E = the other side's pawns with kind 0, and a like triple of the side to move
    {"kppk", 1, "Kh1 Pb5 Pf4", "Ka1", "Kh1 Pc5 Pf4", "Ka1", "-", 1},  // b5 is the lower pawn upside down
    {"kpppk", 0, "Ka1 Pb3 Pd4 Pf5", "Kh8", "Ka1 Pc3 Pd4 Pf5", "Kh8", "-", 1},
    // en passant regions: kpkp black to move, kppkp white to move (other pawn), piece and pawn both sides
    {"kpkp", 1, "Kg1 Pe4", "Ka8 Pd4", "Kh1 Pe4", "Ka8 Pd4", "e3", 14},  // the next king pair
    {"kppkp", 0, "Ka1 Pb3 Pd5", "Kh8 Pe5", "Ka1 Pc3 Pd5", "Kh8 Pe5", "e6", 14},
    {"knpkp", 0, "Ka1 Nb3 Pd5", "Kh8 Pe5", "Ka1 Nc3 Pd5", "Kh8 Pe5", "e6", 14},
    {"knpkp", 1, "Kh1 Nb3 Pe4", "Ka8 Pd4", "Kh1 Nc3 Pe4", "Ka8 Pd4", "e3", 14},
    // two against two with pawns: unlike pieces of the other side, the lower kind major
    {"krpkbn", 0, "Ka1 Rc1 Pb2", "Kh8 Bd5 Nf4", "Ka1 Rc1 Pb2", "Kh8 Bd5 Ng4", "-", 59},
    {"krpkbn", 0, "Ka1 Rc1 Pb2", "Kh8 Bd5 Nf4", "Ka1 Rc1 Pb2", "Kh8 Be5 Nf4", "-", 1},
    {"kbpknn", 0, "Ka1 Bc1 Pb2", "Kh8 Nd5 Nf6", "Ka1 Bc1 Pb2", "Kh8 Ne5 Nf6", "-", 1},
    // piece and pawn of the side to move: piece ordinal x n_pawn + pawn ordinal, times 1081
    {"knpkpp", 0, "Ka1 Nc3 Pb2", "Kh8 Pg7 Ph6", "Ka1 Nc3 Pc2", "Kh8 Pg7 Ph6", "-", 1081},
    {"knpkpp", 0, "Ka1 Nc3 Pb2", "Kh8 Pg7 Ph6", "Ka1 Nd3 Pb2", "Kh8 Pg7 Ph6", "-", 47 * 1081},
    // black to move of a black-pawn row: the black pawns upside down, then the white knights (1770)
    {"knnkpp", 1, "Kh1 Nb1 Nc1", "Ka8 Pd7 Pe6", "Kh1 Nb1 Nc1", "Ka8 Pe7 Pe6", "-", 1770},
    // en passant shapes with a piece beside the capturer: 616 and 798 per unit of the major digit
    {"knpkpp", 0, "Ka1 Nb3 Pd5", "Kh8 Pe5 Pg7", "Ka1 Nc3 Pd5", "Kh8 Pe5 Pg7", "e6", 616},
    {"knpknp", 0, "Ka1 Nb3 Pd5", "Kh8 Nh6 Pe5", "Ka1 Nc3 Pd5", "Kh8 Nh6 Pe5", "e6", 798},
    {"kbpknp", 1, "Kh1 Bb1 Pe4", "Ka8 Nb6 Pd4", "Kh1 Bb1 Pe4", "Ka8 Nc6 Pd4", "e3", 798},
    // three against one with pawns: en passant major from one or two pieces
    {"knppkp", 0, "Ka1 Nb3 Pa3 Pd5", "Kh8 Pe5", "Ka1 Nc3 Pa3 Pd5", "Kh8 Pe5", "e6", 616},
    {"knnpkp", 0, "Ka1 Nb3 Nf3 Pd5", "Kh8 Pe5", "Ka1 Nc3 Nf3 Pd5", "Kh8 Pe5", "e6", 14},
    // black to move: the white pieces from the highest kind down, a like pair before a lower single
    {"kbbnkp", 1, "Kh1 Bd1 Be2 Nb4", "Ka8 Pg5", "Kh1 Bd1 Be2 Nc4", "Ka8 Pg5", "-", 1},
    {"kbbnkp", 1, "Kh1 Bd1 Be2 Nb4", "Ka8 Pg5", "Kh1 Be1 Be2 Nb4", "Ka8 Pg5", "-", 59},
    {"krrnkp", 1, "Kh1 Rd1 Re2 Nb4", "Ka8 Pg5", "Kh1 Re1 Re2 Nb4", "Ka8 Pg5", "-", 59},
    {"kqqbkp", 1, "Kh1 Qd1 Qe2 Bb4", "Ka8 Pg5", "Kh1 Qe1 Qe2 Bb4", "Ka8 Pg5", "-", 59},
    // black to move, en passant: one piece, two unlike pieces
    {"knppkp", 1, "Kh1 Nb1 Pa3 Pe4", "Ka8 Pd4", "Kh1 Nc1 Pa3 Pe4", "Ka8 Pd4", "e3", 616},
    {"kbnpkp", 1, "Kh1 Bb1 Nc2 Pe4", "Ka8 Pd4", "Kh1 Bc1 Nc2 Pe4", "Ka8 Pd4", "e3", 57 * 14},
    {"kbnpkp", 1, "Kh1 Bb1 Nc2 Pe4", "Ka8 Pd4", "Kh1 Bb1 Nd2 Pe4", "Ka8 Pd4", "e3", 14},
};

TEST_F(TbIndexLayout, DigitSignificance) {
  for (const Step& s : kSteps) {
    const int id = RowOf(s.table);
    const int ep = std::strcmp(s.ep, "-") ? Square(s.ep) : kTbNoEnPassant;
    const Placement before = MakePlacement(s.white, s.black, ep), after = MakePlacement(s.white_moved, s.black_moved, ep);
    ASSERT_TRUE(Legal(before, s.side)) << s.table << " " << s.white << " / " << s.black;
    ASSERT_TRUE(Legal(after, s.side)) << s.table << " " << s.white_moved << " / " << s.black_moved;
    const std::int64_t delta = static_cast<std::int64_t>(IndexUnguarded(id, s.side, after)) -
                               static_cast<std::int64_t>(IndexUnguarded(id, s.side, before));
    EXPECT_EQ(delta, s.delta) << s.table << (s.side ? " btm " : " wtm ") << s.white_moved << " / " << s.black_moved;
  }
}

// Adjacent kings have no king-pair number: every function returns 0 instead of reading an offset table
// at pair 4000.
TEST_F(TbIndexLayout, AdjacentKingsGiveEntryZero) {
  std::mt19937 rng(99);
  for (int id = 1; id <= kTbTableCount; ++id)
    for (int side = 0; side < 2; ++side) {
      Placement p;
      ASSERT_TRUE(RandomLegal(id, side, rng, p)) << id;
      for (const auto& kings : {std::pair{"d4", "e5"}, std::pair{"a1", "b1"}, std::pair{"h8", "g7"}}) {
        Placement q = p;
        q.king[side] = Square(kings.first);
        q.king[1 - side] = Square(kings.second);
        for (int colour = 0; colour < 2; ++colour)  // keep the men off the kings' squares
          for (int kind = 1; kind <= 5; ++kind)
            for (int i = 0; i < q.count[colour][kind]; ++i)
              if (q.men[colour][kind][i] == q.king[0] || q.men[colour][kind][i] == q.king[1]) q.men[colour][kind][i] = 8 + 8 * i + kind;
        EXPECT_EQ(IndexUnguarded(id, side, q), 0u) << TablebaseDescriptors[id].name << " side " << side;
        EXPECT_EQ(IndexOf(id, side, q), 0u) << TablebaseDescriptors[id].name << " side " << side;
      }
    }
}

// An en passant square that no capture can use gives the ordinary entry of the position. Taken as written,
// kpkp's code rule would give 14 for an h-file pawn, one past the end of the file at the last king pair.
TEST_F(TbIndexLayout, UnusableEnPassantSquareGivesTheOrdinaryEntry) {
  const int kpkp = RowOf("kpkp");
  const Placement last = MakePlacement("Kd8 Ph5", "Kh8 Pe5", Square("e6"));  // the pawn on h5 cannot take on e6
  Placement plain = last;
  plain.ep = kTbNoEnPassant;
  EXPECT_EQ(IndexUnguarded(kpkp, 0, last), IndexUnguarded(kpkp, 0, plain));
  EXPECT_LT(IndexUnguarded(kpkp, 0, last), EntriesOf(kpkp, 0));

  std::mt19937 rng(5);
  for (int id = 1; id <= kTbTableCount; ++id) {
    if (tbindex::kRows[id].white[1] == 0 || tbindex::kRows[id].black[1] == 0) continue;
    for (int side = 0; side < 2; ++side)
      for (int n = 0; n < 40; ++n) {
        Placement p;
        ASSERT_TRUE(RandomLegal(id, side, rng, p)) << id;
        const std::uint64_t ordinary = IndexUnguarded(id, side, p);
        p.ep = static_cast<int>(rng() % 64);
        if (Legal(p, side)) continue;  // a capture is possible: the en passant region holds it
        EXPECT_EQ(IndexUnguarded(id, side, p), ordinary)
            << TablebaseDescriptors[id].name << " side " << side << " ep " << p.ep;
      }
  }
}

// Input no legal position gives runs clean and stays inside the file.
TEST_F(TbIndexLayout, OutOfDomainInputStaysInsideTheFile) {
  std::mt19937 rng(3);
  for (int id = 1; id <= kTbTableCount; ++id)
    for (int side = 0; side < 2; ++side)
      for (int n = 0; n < 60; ++n) {
        TbManList white, black;
        for (int i = 0; i < 16; ++i) {
          // mostly board squares, two men on one square often, now and then values off the board
          white.square[i] = static_cast<int>(rng() % (n % 5 == 0 ? 256 : 64)) - (n % 7 == 0 ? 100 : 0);
          black.square[i] = (n & 1) ? white.square[(i + 3) & 15] : static_cast<int>(rng() % 64);
        }
        const int ep = n % 3 == 0 ? kTbNoEnPassant : static_cast<int>(rng() % 200) - 20;
        const int invert = static_cast<int>(rng() % 4);
        EXPECT_LT(TbIndexFunction(id, side)(white, black, ep, invert), EntriesOf(id, side))
            << TablebaseDescriptors[id].name << " side " << side;
      }
}

}  // namespace
}  // namespace tolvak::tbtest

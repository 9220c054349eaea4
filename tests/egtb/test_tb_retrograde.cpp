// The three-man solver against values known by hand and from the chess literature.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/egtb/tb_retrograde.h"

namespace tolvak::tbtest {
namespace {

int Sq(const char* s) { return (s[1] - '1') * 8 + (s[0] - 'a'); }

TEST(ThreeManSolver, LongestWinsAreThePublishedOnes) {
  // Longest mates: KQK 10 moves, KRK 16 moves, KPK 28 moves (published maxima); KBK and KNK no win.
  const ThreeManSolver& s = Solver();
  EXPECT_EQ(s.LongestWin(5), 10);
  EXPECT_EQ(s.LongestWin(4), 16);
  EXPECT_EQ(s.LongestWin(1), 28);
  EXPECT_EQ(s.LongestWin(3), 0);
  EXPECT_EQ(s.LongestWin(2), 0);
}

// The values kept for the next test process read back the same; a file cut short is not taken.
TEST(ThreeManSolver, KeptValuesReadBackWhole) {
  const std::string path = ::testing::TempDir() + "tolvak-solver-values." + std::to_string(getpid());
  Solver().Save(path.c_str());
  ThreeManSolver kept;
  ASSERT_TRUE(kept.Load(path.c_str()));
  for (int kind = 1; kind <= 5; ++kind) {
    EXPECT_EQ(kept.LongestWin(kind), Solver().LongestWin(kind)) << kind;
    for (int man : {8, 27, 54})
      EXPECT_EQ(kept.Value(kind, 0, 63, man, 1), Solver().Value(kind, 0, 63, man, 1)) << kind << " " << man;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<char> bytes(1 << 20);
  const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, n, f);  // the first MiB only
  std::fclose(f);
  ThreeManSolver cut;
  EXPECT_FALSE(cut.Load(path.c_str()));
  std::remove(path.c_str());
}

TEST(ThreeManSolver, HandCheckedPositions) {
  const ThreeManSolver& s = Solver();
  // Black Ka8 mated by Qb7 with Kc6 beside it.
  EXPECT_EQ(s.Value(5, Sq("c6"), Sq("a8"), Sq("b7"), 0), -32766);
  // White to move: Kb6, Qc7 ... Qb7# is a mate in 1 against Ka8.
  EXPECT_EQ(s.Value(5, Sq("b6"), Sq("a8"), Sq("c1"), 1), 32766);
  // Stalemate: Ka8, Qb6 / Kc... black to move, no check, no move.
  EXPECT_EQ(s.Value(5, Sq("c8"), Sq("a8"), Sq("b6"), 0), 0);
  // The black king takes an unprotected queen beside it.
  EXPECT_EQ(s.Value(5, Sq("h1"), Sq("a8"), Sq("b7"), 0), 0);
  // Illegal: the side not to move is in check.
  EXPECT_EQ(s.Value(4, Sq("h1"), Sq("a8"), Sq("a1"), 1), kSolverIllegal);
  // KPK: the rook pawn with the defender in the corner is a draw; the king on the sixth in front of its
  // pawn wins whoever moves; one square in front it needs the opposition.
  EXPECT_EQ(s.Value(1, Sq("a1"), Sq("a8"), Sq("a5"), 1), 0);
  EXPECT_GT(s.Value(1, Sq("e6"), Sq("e8"), Sq("e5"), 1), 0);
  EXPECT_LT(s.Value(1, Sq("e6"), Sq("e8"), Sq("e5"), 0), 0);
  EXPECT_EQ(s.Value(1, Sq("e5"), Sq("e7"), Sq("e4"), 1), 0);
  EXPECT_LT(s.Value(1, Sq("e5"), Sq("e7"), Sq("e4"), 0), 0);
}

}  // namespace
}  // namespace tolvak::tbtest

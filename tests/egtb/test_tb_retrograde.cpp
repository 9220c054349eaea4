// The three-man solver against values known by hand and from the chess literature.
#include <gtest/gtest.h>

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

// The evaluation driver and the material terms, against values worked out by hand from the tables.
#include <gtest/gtest.h>

#include "board/game_state.h"
#include "board/random.h"
#include "eval_test_support.h"
#include "evaluate/evaluate.h"
#include "evaluate/personality.h"
#include "main/startup.h"

namespace tolvak {
namespace {

using testing::LoadEval;
using testing::WhiteScore;

class EvaluateTest : public ::testing::Test {
 protected:
  // The blur draws from the program's generator: every test starts it from the same place (the reset
  // puts it back too).
  void SetUp() override { ResetProgramSettings(); }
  void TearDown() override { ResetProgramSettings(); }
};

TEST_F(EvaluateTest, LazyExitAtTheWindowBoundary) {
  auto e = LoadEval("4k3/8/8/8/8/8/P7/4K3 w - -");  // material +100 for the side to move
  SearchBlock* b = e.block.get();
  struct Case {
    int alpha, beta;
    bool lazy;
  } cases[] = {{500, 600, true}, {421, 600, true}, {420, 600, false},
               {-600, -221, true}, {-600, -220, false}, {-99999, 99999, false}};
  for (const Case& c : cases) {
    b->counters.evaluations = 0;
    int v = EvaluatePosition(b, 0, 1, c.alpha, c.beta);
    EXPECT_EQ(b->counters.evaluations, c.lazy ? 0 : 1) << c.alpha << " " << c.beta;
    if (c.lazy) {
      EXPECT_EQ(v, 100);
    }
  }
}

TEST_F(EvaluateTest, MaterialTerms) {
  struct Case {
    const char* fen;
    int wtm, mg, eg;
  } cases[] = {
      // Side-to-move bonus only.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, 5, 8},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", 0, -5, -8},
      // Rook against bishop: imbalance +42 (majors +1, minors -1).
      {"4k3/8/8/3b4/8/8/8/R3K3 w - -", 1, 175 + 5 + 42, 175 + 8 + 42},
      // Two knights against nothing: +126 (minors +2).
      {"4k3/8/8/8/8/8/8/NN2K3 w - -", 1, 650 + 5 + 126, 650 + 8 + 126},
      // Queen against two rooks: majors equal, minors equal.
      {"3rrk2/8/8/8/8/8/8/3QK3 w - -", 1, 1050 - 1000 + 5, 1050 - 1000 + 8},
      // The bishop pair uses its own constants (38, 56), not row 61.
      {"4k3/8/8/8/8/8/8/2B1KB2 b - -", 0, 650 - 5 + 126 + 38, 650 - 8 + 126 + 56},
      {"2b1kb2/8/8/8/8/8/8/2BNK3 w - -", 1, 5 - 38, 8 - 56},
      // Bishop against knight with pawns on both wings: eight pawns give 10.
      {"4k1n1/pp3pp1/8/8/8/8/PP3PP1/2B1K3 w - -", 1, 5 + 10, 8 + 10},
      {"4k1b1/pp3pp1/8/8/8/8/PP3PP1/2N1K3 w - -", 1, 5 - 10, 8 - 10},
      // Pawns on one wing only: no bonus.
      {"4k1n1/5pp1/8/8/8/8/5PP1/2B1K3 w - -", 1, 5, 8},
  };
  for (const Case& c : cases) {
    auto e = LoadEval(c.fen);
    e.block->score_mg = e.block->score_eg = 0;
    EvaluateMaterial(e.block.get(), c.wtm);
    EXPECT_EQ(e.block->score_mg, c.mg) << c.fen;
    EXPECT_EQ(e.block->score_eg, c.eg) << c.fen;
  }
}

// Pawnless endings with mating material: endgame sum plus the mating drive, no blend, then the
// drawish quarters.
TEST_F(EvaluateTest, PawnlessMatingPath) {
  struct Case {
    const char* fen;
    int score;  // for the side to move
  } cases[] = {
      // Rook against bishop: both can-win flags go, so (225 + 100) / 4. The drive: e8 is worth 140, the
      // kings stand 7 apart: 140 - 10 x (7 - 3).
      {"4k3/8/8/3b4/8/8/8/R3K3 w - -", 81},
      {"4k3/8/8/3b4/8/8/8/R3K3 b - -", -77},
      // Two knights cannot mate: (650 + 8 + 126 + 100) / 4.
      {"4k3/8/8/8/8/8/8/NN2K3 w - -", 221},
      // A queen mates: no quarter. 1050 + 8 + 126 (majors +2) + 100.
      {"4k3/8/8/8/8/8/8/3QK3 w - -", 1050 + 8 + 126 + 100},
      // Bishop and knight: the corner table of the bishop's colour (dark e1: the a1 corner is 99).
      {"8/8/8/8/8/8/8/k1K1BN2 w - -", 650 + 8 + 126 + 99},
      {"8/8/8/8/8/8/8/k1K2BN1 w - -", 650 + 8 + 126 + 30},
  };
  for (const Case& c : cases) {
    auto e = LoadEval(c.fen);
    EXPECT_EQ(EvaluatePosition(e.block.get(), 0, e.wtm, -99999, 99999), c.score) << c.fen;
  }
  // The drive goes to the side ahead in material, with the king distance of both kings.
  auto e = LoadEval("8/8/8/8/3k4/8/8/3K3q w - -");
  e.block->score_mg = e.block->score_eg = 0;
  EvaluateMate(e.block.get(), kBlack);
  EXPECT_EQ(e.block->score_eg, -(140 - 10 * (3 - 3)));  // white king d1 (140), black king d4
}

TEST_F(EvaluateTest, CanWinRules) {
  struct Case {
    const char* fen;
    int side;
    int still_win;
  } still[] = {
      {"4k3/8/8/8/8/8/8/NN2K3 w - -", kWhite, 0},    // two knights, bare king
      {"4k3/8/8/8/8/8/8/BB2K3 w - -", kWhite, 1},    // two bishops, bare king
      {"4k3/8/8/8/b7/8/8/BB2K3 w - -", kWhite, 0},   // two bishops against a bishop
      {"4k3/8/8/8/n7/8/8/BB2K3 w - -", kWhite, 1},   // two bishops against a knight
      {"4k3/8/8/8/b7/8/8/BN2K3 w - -", kWhite, 0},   // a pair with a knight against a minor
      {"4k3/8/8/8/8/8/8/R3K3 w - -", kWhite, 1},
  };
  for (const Case& c : still) {
    auto e = LoadEval(c.fen);
    EXPECT_EQ(SideCanStillWin(e.block.get(), c.side, c.side ^ 1), c.still_win) << c.fen;
  }
  // King, bishop and a-pawn against the bare king on a8: only the bishop that covers a8 wins.
  auto dark = LoadEval("k7/8/8/8/8/8/P7/2B1K3 w - -");
  EXPECT_EQ(SideCanWinRookPawns(dark.block.get(), kWhite, 1, kBlack), 0);
  auto light = LoadEval("k7/8/8/8/8/8/P7/4KB2 w - -");
  EXPECT_EQ(SideCanWinRookPawns(light.block.get(), kWhite, 1, kBlack), 1);
  // Bare pawns: the defender two moves from the corner, the attacker's king far away.
  auto race = LoadEval("8/8/5k2/8/8/8/P7/K7 w - -");
  EXPECT_EQ(SideCanWinRookPawns(race.block.get(), kWhite, 1, kBlack), 0);
  auto near = LoadEval("8/8/8/8/8/1K6/P7/6k1 w - -");  // d_def = 7 > d_att = 4
  EXPECT_EQ(SideCanWinRookPawns(near.block.get(), kWhite, 1, kBlack), 1);
}

// The can-win flags with pawns on the board: bishop and a-pawn against the king on a8. By hand: material
// 425 + 5 / 8 + 88 (minors +1); the isolated a2 -27 / -31; the passer 6 + 20 / 6 + 60 (outside); the
// bishop on c1 or f1 -8 + 5 (its table and its mobility); the kings cancel. Phase 3:
// (514 x 3 + 553 x 59) / 62 = 551. The dark bishop does not cover a8 and neither side can win: 551 / 4.
TEST_F(EvaluateTest, RookPawnWithTheWrongBishop) {
  auto dark = LoadEval("k7/8/8/8/8/8/P7/2B1K3 w - -");
  EXPECT_EQ(EvaluatePosition(dark.block.get(), 0, 1, -99999, 99999), 137);
  auto light = LoadEval("k7/8/8/8/8/8/P7/4KB2 w - -");
  EXPECT_EQ(EvaluatePosition(light.block.get(), 0, 1, -99999, 99999), 551);
}

TEST_F(EvaluateTest, OppositeBishops) {
  struct Case {
    const char* fen;
    int score, scaled;
  } cases[] = {
      // White's bishop on c1 is dark, Black's on c8 light.
      {"2b1k3/ppp5/8/8/8/8/PPP5/2B1K3 w - -", 100, 50},       // 3 pawns each: halved
      {"2b1k3/pp6/8/8/8/8/PPPPP3/2B1K3 w - -", 100, 75},      // 5 against 2: three quarters
      {"2b1k3/ppp5/8/8/8/8/PPPP4/2B1K3 w - -", 101, 50},      // 4 against 3: counts differ by 1
      {"2b1k3/ppp5/8/8/8/8/PPP5/2B1K3 w - -", -7, -3},        // truncation toward zero
      {"2brk3/ppp5/8/8/8/8/PPP5/2BRK3 w - -", 100, 75},       // more than the bishops, equal units
      {"2brk3/ppp5/8/8/8/8/PPP5/2B1K3 w - -", 100, 100},      // unequal units
      {"4kb2/ppp5/8/8/8/8/PPP5/2B1K3 w - -", 100, 100},       // same colour (f8 is dark)
      {"1rbrk3/ppp5/8/8/8/8/PPP5/1RBRK3 w - -", 100, 100},    // more than 8 units each
  };
  for (const Case& c : cases) {
    auto e = LoadEval(c.fen);
    EXPECT_EQ(OppositeBishopScale(e.block->pos, c.score), c.scaled) << c.fen;
  }
}

// On the light-bishop position worked out above (551): above 80 the score becomes s x (101 - c) / 20 + D.
// By hand: 551 x 11 / 20 = 303 (6,061 / 20), 551 x 1 / 20 = 27.
TEST_F(EvaluateTest, FiftyMoveScaling) {
  auto e = LoadEval("k7/8/8/8/8/8/P7/4KB2 w - -");
  SearchBlock* b = e.block.get();
  struct Case {
    int counter, draw, score;
  } cases[] = {{0, 0, 551}, {80, 0, 551}, {81, 0, 551}, {90, 0, 303}, {90, 7, 310}, {100, -3, 24}};
  for (const Case& c : cases) {
    DrawScore[1] = c.draw;
    DrawScore[0] = -c.draw;
    b->position_state[0].rule_50_moves = static_cast<std::uint8_t>(c.counter);
    EXPECT_EQ(WhiteScore(b, 1), c.score) << c.counter << " " << c.draw;
  }
}

TEST_F(EvaluateTest, ReducedSkillHalvesAndBlurs) {
  auto e = LoadEval("r1bqk2r/ppp2ppp/2n2n2/3pp3/1b1PP3/2N2N2/PPP2PPP/R1BQKB1R w KQkq -");
  SearchBlock* b = e.block.get();
  b->position_state[0].castle[kWhite] = 0;  // a score well away from zero
  const int full = WhiteScore(b, 1);
  ASSERT_NE(full, 0);
  SkillLevel = 50;
  bool blurred = false;
  for (int i = 0; i < 20; ++i) {
    int s = WhiteScore(b, 1);
    EXPECT_GE(s, full * 50 / 100);
    EXPECT_LE(s, full * 50 / 100 + 49);
    blurred |= s != full * 50 / 100;
  }
  EXPECT_TRUE(blurred);
  // The blur is added from White's point of view, also with Black to move.
  SkillLevel = 100;
  const int black_full = WhiteScore(b, 0);
  SkillLevel = 50;
  for (int i = 0; i < 10; ++i) {
    int s = WhiteScore(b, 0);
    EXPECT_GE(s, black_full * 50 / 100);
    EXPECT_LE(s, black_full * 50 / 100 + 49);
  }
}

// The piece and king terms run only while the blend of the other terms lies within 125 + phase of the
// window. Knights a8/h1 and the pawn e2 give phase 6; by hand: mg 105 - 39 + 26 = 92 (material, the
// isolated e2, the passer with its outside bonus), eg 108 - 43 + 66 = 131, so the interim score is
// (92 x 6 + 131 x 56) / 62 = 127 and the window test is alpha < 258, beta > -4. The knights cancel
// (-19 - 12 each); the kings add 40 (e4) + 20 (e8) to the endgame: (92 x 6 + 191 x 56) / 62 = 181.
TEST_F(EvaluateTest, PieceTermsOnlyNearTheWindow) {
  auto e = LoadEval("n3k3/8/8/8/4K3/8/4P3/7N w - -");
  struct Case {
    int alpha, beta, score;
  } cases[] = {{257, 99999, 181}, {258, 99999, 127}, {-99999, -3, 181}, {-99999, -4, 127}};
  for (const Case& c : cases)
    EXPECT_EQ(EvaluatePosition(e.block.get(), 0, 1, c.alpha, c.beta), c.score) << c.alpha << " " << c.beta;
}

// The book's random choices share the generator, so the blur must draw exactly one number per
// evaluation below skill 100 and none at 100. The generator's outputs follow o[n] = o[n-55] + o[n-24],
// so 55 draws predict the next ones.
TEST_F(EvaluateTest, BlurDrawsOneRandomNumberOnlyBelowFullSkill) {
  auto e = LoadEval("r1bqk2r/ppp2ppp/2n2n2/3pp3/1b1PP3/2N2N2/PPP2PPP/R1BQKB1R w KQkq -");
  SearchBlock* b = e.block.get();
  std::uint32_t o[58];
  for (int n = 0; n < 55; ++n) o[n] = Random32();
  for (int n = 55; n < 58; ++n) o[n] = o[n - 55] + o[n - 24];
  std::uint64_t words[10];
  for (int i = 0; i < 10; ++i) words[i] = SkillDelayWords[i];
  const int full = WhiteScore(b, 1);
  WhiteScore(b, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(SkillDelayWords[i], words[i]);  // no busy work either
  EXPECT_EQ(Random32(), o[55]);
  SkillLevel = 50;
  // 50% of the score plus ((r x 5000) >> 32) / 100 from White's point of view.
  EXPECT_EQ(WhiteScore(b, 1), full * 50 / 100 + static_cast<int>(((std::uint64_t{o[56]} * 5000) >> 32) / 100));
  EXPECT_EQ(Random32(), o[57]);
  bool worked = false;
  for (int i = 0; i < 10; ++i) worked |= SkillDelayWords[i] != words[i];
  EXPECT_TRUE(worked);
}

}  // namespace
}  // namespace tolvak

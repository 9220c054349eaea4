#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "board/game_state.h"
#include "eval_test_support.h"
#include "main/interpreter.h"
#include "search/search_state.h"
#include "search/transref.h"
#include "main/startup.h"

namespace tolvak {
namespace {

class ScoreTest : public ::testing::Test {
 protected:
  void Load(const char* fen) {
    root_ = testing::LoadEval(fen);
    SearchBlocks[0] = root_.block.get();
    WhiteToMove = root_.wtm;
  }
  void TearDown() override {
    SearchBlocks[0] = nullptr;
    ResetProgramSettings();
  }
  testing::EvalPosition root_;
};

// Worked out by hand: every row is White's share against Black's mirror image, so each row's sum is
// +0.00; the total is the side-to-move bonus.
TEST_F(ScoreTest, InitialPosition) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  std::string out = testing::StdoutOf([] { EXPECT_EQ(RunCommandLine("score"), kDone); });
  std::ifstream golden(std::string(TOLVAK_TEST_DATA) + "/score_initial.txt");
  std::stringstream expected;
  expected << golden.rdbuf();
  ASSERT_FALSE(expected.str().empty());
  EXPECT_EQ(out, expected.str());
  // The command leaves the root's side turned and ply 1 copied from the game position.
  EXPECT_EQ(RootWhiteToMove, 0);
  EXPECT_EQ(root_.block->position_state[1].castle[kWhite], 3);
}

TEST_F(ScoreTest, BlackToMoveStillShowsWhitesView) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
  std::string out = testing::StdoutOf([] { RunCommandLine("score"); });
  EXPECT_NE(out.find("material.......-0.05  |"), std::string::npos) << out;
  EXPECT_NE(out.find("total..........-0.05\n"), std::string::npos) << out;
}

TEST_F(ScoreTest, PawnRacesRow) {
  Load("7k/8/8/8/8/8/P7/4K3 w - -");
  std::string out = testing::StdoutOf([] { RunCommandLine("score"); });
  EXPECT_NE(out.find("pawn races.....+5.25  +---"), std::string::npos) << out;
}

// Regression: "score" left the root block's pawn entry with the previous structure's key and this
// position's data (empty without pawns; after a lazy exit with extreme piece values, another
// structure's), so the next evaluation of the previous structure lost or misread its pawn terms.
TEST_F(ScoreTest, LeavesThePawnEntryConsistentWithItsKey) {
  struct Case {
    const char* name;
    const char* between;  // the position "score" runs on
    int queen_value;      // both colours' queen value while it runs
  };
  const Case cases[] = {
      {"pawnless", "4k3/8/8/8/8/8/8/3QK3 w - -", 1050},
      {"lazy exit", "4k3/p7/8/8/8/8/P7/QQQQK3 w - -", 99999},
  };
  const char* kPassers = "4k3/1p3ppp/8/3P4/8/8/PP3PPP/4K3 w - -";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(kPassers);
    ClearHashTables();
    SearchBlock* block = root_.block.get();
    const int before = testing::WhiteScore(block, 1);
    const int saved[2] = {PieceValues[kQueen][0], PieceValues[kQueen][1]};
    PieceValues[kQueen][0] = PieceValues[kQueen][1] = c.queen_value;
    WhiteToMove = testing::LoadFen(block, c.between);
    testing::StdoutOf([] { RunCommandLine("score"); });
    PieceValues[kQueen][0] = saved[0];
    PieceValues[kQueen][1] = saved[1];
    WhiteToMove = testing::LoadFen(block, kPassers);
    for (auto& key : block->knight_mobility_key) key = ~Bitboard{0};
    EXPECT_EQ(testing::WhiteScore(block, 1), before);
  }
}

TEST_F(ScoreTest, RefusedWhileSearching) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  Thinking = 1;
  int result = 0;
  std::string out = testing::StdoutOf([&] { result = RunCommandLine("score"); });
  EXPECT_EQ(result, kRefused);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace tolvak

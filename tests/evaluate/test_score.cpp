#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "board/game_state.h"
#include "eval_test_support.h"
#include "main/interpreter.h"
#include "search/search_state.h"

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
    WhiteToMove = 1;
    Thinking = 0;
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

// Search settings commands on the variables they set: skill scaling, the one-move setting for either side,
// the node limit switching pondering off.
#include <gtest/gtest.h>

#include "../search/search_test_support.h"
#include "board/game_state.h"
#include "evaluate/personality.h"
#include "main/interpreter.h"
#include "search/search_state.h"
#include "main/startup.h"

namespace tolvak {
namespace {

class SearchCommands : public ::testing::Test {
 protected:
  void SetUp() override { pos_ = std::make_unique<testing::SearchPosition>("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"); }
  void TearDown() override {
    pos_.reset();
    ResetProgramSettings();
  }
  int Run(const char* line) {
    int result = 0;
    testing::StdoutOf([&] { result = RunCommandLine(line); });
    return result;
  }
  std::unique_ptr<testing::SearchPosition> pos_;
};

TEST_F(SearchCommands, SkillScalesTheWeightsOnce) {
  EXPECT_EQ(Run("skill 0"), kDone);
  EXPECT_EQ(NullMoveReduction, 3);  // the range error leaves the weights and level 100
  EXPECT_EQ(Run("skill 50"), kDone);
  EXPECT_EQ(NullMoveReduction, 1);
  EXPECT_EQ(CheckExtension, 0);
  EXPECT_EQ(LmrMinReduction, 0);
  EXPECT_EQ(LmrMaxReduction, 1);
  Run("skill 10");
  EXPECT_EQ(SkillLevel, 50);
  EXPECT_EQ(NullMoveReduction, 1);
}

TEST_F(SearchCommands, SearchMoveForEitherSideAndRefusedWhileThinking) {
  Run("search e4");
  EXPECT_EQ(SearchOnlyMove, MoveWord(12, 28, kPawn));
  Run("search Nf6");  // Black's move: the second try
  EXPECT_EQ(SearchOnlyMove, MoveWord(62, 45, kKnight));
  Run("search Qh5");
  EXPECT_EQ(SearchOnlyMove, 0u);
  Thinking = 1;
  EXPECT_EQ(Run("search e4"), kRefused);
  EXPECT_EQ(SearchOnlyMove, 0u);
}

TEST_F(SearchCommands, NodeLimitSwitchesPonderingOff) {
  Run("sn 12345");
  EXPECT_EQ(SearchNodeLimit, 12345);
  EXPECT_EQ(PonderingEnabled, 0);
  Run("sn 0");
}

}  // namespace
}  // namespace tolvak

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "../evaluate/eval_test_support.h"
#include "board/game_state.h"
#include "evaluate/personality.h"
#include "main/evtest.h"
#include "main/interpreter.h"
#include "main/startup.h"

namespace tolvak {
namespace {

class EvtestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::LoadEval("4k3/8/8/8/8/8/8/4K3 w - -");
    ResetProgramSettings();
    SearchBlocks[0] = root_.block.get();
  }
  void TearDown() override {
    SearchBlocks[0] = nullptr;
    ResetProgramSettings();
  }
  testing::EvalPosition root_;
};

// Every position of random playouts scores the same in its four mirrored forms. The thematic opening
// term (a queen's-side pawn structure) is the one term that is not symmetric left to right.
TEST_F(EvtestTest, RandomPlayoutPositionsAreSymmetric) {
  RunCommandLine("personality 111 0");
  const std::string fixture = std::string(TOLVAK_TEST_DATA) + "/eval_symmetry.epd";
  root_.block->counters.evaluations = 0;
  std::string out = testing::StdoutOf([&] { EvalSymmetryTest(fixture.c_str()); });
  EXPECT_EQ(out.find("FEN = "), std::string::npos) << out.substr(0, 4000);
  EXPECT_EQ(root_.block->counters.evaluations, 4 * 3000);
  RunCommandLine("personality 111 12");
}

TEST_F(EvtestTest, ReportsPositionsWhoseScoresDiffer) {
  // The drawish-material scaling compares with White's draw score in every form; a large one makes
  // the forms differ where only one side can win.
  DrawScore[1] = 5000;
  char name[] = "/tmp/tolvak-evtest-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    std::ofstream f(name);
    f << "4k3/8/8/8/2b5/8/4P3/4K3 w - - id wac001\n"
         "4k3/8/8/8/2b5/8/4P3/5K2 b - -\n"
         "end\n"
         "8/8/8/4k3/8/8/8/4KR2 w - - id never\n";
  }
  std::string out = testing::StdoutOf([&] { RunCommandLine((std::string("evtest ") + name).c_str()); });
  EXPECT_NE(out.find("FEN = 4k3/8/8/8/2b5/8/4P3/4K3 w - - id wac001\n"), std::string::npos) << out;
  EXPECT_NE(out.find("id=wac001  wtm=1  score="), std::string::npos) << out;
  EXPECT_NE(out.find("FEN = 4k3/8/8/8/2b5/8/4P3/5K2 b - -\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nwtm=0  score="), std::string::npos) << out;
  EXPECT_EQ(out.find("never"), std::string::npos) << out;
  std::remove(name);
  DrawScore[1] = 0;
  // The last position examined is set up again as read.
  EXPECT_EQ(root_.block->pos.board[5], kKing);
  EXPECT_EQ(WhiteToMove, 0);
}

TEST_F(EvtestTest, UsageAndMissingFile) {
  std::string out = testing::StdoutOf([] { RunCommandLine("evtest"); });
  EXPECT_EQ(out, "usage:  evtest <filename>\n");
  out = testing::StdoutOf([] { RunCommandLine("evtest /nonexistent/x.epd"); });
  EXPECT_EQ(out, "file /nonexistent/x.epd does not exist.\n");
  Thinking = 1;
  EXPECT_EQ(RunCommandLine("evtest x"), kRefused);
  Thinking = 0;
}

}  // namespace
}  // namespace tolvak

// The parallel-search commands on the variables they set and the replies they give (none starts a
// thread), the root-split rule at the end of the root list, and the settings refused while helpers
// search.
#include <gtest/gtest.h>

#include <string>

#include "../search/search_test_support.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "main/interpreter.h"
#include "search/parallel.h"
#include "search/search_state.h"
#include "main/startup.h"

namespace tolvak {
namespace {

class SmpCommands : public ::testing::Test {
 protected:
  void SetUp() override { pos_ = std::make_unique<testing::SearchPosition>("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"); }
  void TearDown() override {
    pos_.reset();
    ResetProgramSettings();
  }
  int Run(const char* line, std::string* out = nullptr) {
    int result = 0;
    std::string text = testing::StdoutOf([&] { result = RunCommandLine(line); });
    if (out) *out = text;
    return result;
  }
  std::unique_ptr<testing::SearchPosition> pos_;
};

TEST_F(SmpCommands, ThreadCountRepliesAndLimits) {
  struct Case {
    const char* line;
    int threads;
    const char* reply;
  } cases[] = {
      {"smpmt 4", 4, "Warning--  xboard 'cores' option disabled\nmax threads set to 4.\n"},
      {"smpmt=2", 2, "Warning--  xboard 'cores' option disabled\nmax threads set to 2.\n"},
      {"mt 3", 3, "Warning--  xboard 'cores' option disabled\nmax threads set to 3.\n"},
      {"cores 6", 6, "Warning--  xboard 'cores' option disabled\nmax threads set to 6.\n"},
      {"smpmt 0", 0, "Warning--  xboard 'cores' option disabled\nparallel threads disabled.\n"},
      // A negative count is kept and echoed; it means no helpers.
      {"smpmt -3", -3, "Warning--  xboard 'cores' option disabled\nmax threads set to -3.\n"},
      {"smpmt 2000", 1024,
       "Warning--  xboard 'cores' option disabled\nERROR - Tolvak was compiled with CPUS=1024.  mt can not exceed "
       "this value.\nmax threads set to 1024.\n"},
      // Far beyond any int: still the limit, not a wrapped small count.
      {"smpmt 4294967298", 1024,
       "Warning--  xboard 'cores' option disabled\nERROR - Tolvak was compiled with CPUS=1024.  mt can not exceed "
       "this value.\nmax threads set to 1024.\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    XboardCoresAllowed = 1;
    EXPECT_EQ(Run(c.line, &out), kDone) << c.line;
    EXPECT_EQ(out, c.reply) << c.line;
    EXPECT_EQ(SmpMaxThreads.load(), c.threads) << c.line;
    EXPECT_EQ(XboardCoresAllowed, 0) << c.line;
  }
  std::string out;
  SmpMaxThreads = 4;
  EXPECT_EQ(Run("smpmt", &out), kDone);
  EXPECT_EQ(out, "usage:  smpmt=<threads>\n");
  EXPECT_EQ(SmpMaxThreads.load(), 4);
  // During a search the line ends the search and runs afterwards.
  Pondering = 1;
  EXPECT_EQ(Run("smpmt 2", &out), kRestart);
  EXPECT_EQ(SmpMaxThreads.load(), 4);
  EXPECT_EQ(out, "");
}

TEST_F(SmpCommands, SplitSettingsRepliesAndUsage) {
  struct Case {
    const char* line;
    std::atomic<int>* setting;
    int value;
    const char* reply;
  } cases[] = {
      {"smpgroup 6", &SmpGroupSize, 6, "maximum thread group size set to 6.\n"},
      {"smpgroup", &SmpGroupSize, 6, "usage:  smpgroup <threads>\n"},
      {"smpsn 5000", &SmpMinSplitNodes, 5000, "minimum nodes before a split 5000.\n"},
      {"smpsn", &SmpMinSplitNodes, 5000, "usage:  smpsn <nodes>\n"},
      {"smproot 0", &SmpSplitAtRoot, 0, "SMP search split at ply > 1.\n"},
      {"smproot 1", &SmpSplitAtRoot, 1, "SMP search split at ply >= 1.\n"},
      {"smproot", &SmpSplitAtRoot, 1, "usage:  smproot 0|1\n"},
      {"smpnice 0", &SmpNice, 0, "SMP keep extra threads spinning when idle.\n"},
      {"smpnice 1", &SmpNice, 1, "SMP terminate extra threads when idle.\n"},
      {"smpnice", &SmpNice, 1, "usage:  smpnice 0|1\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Run(c.line, &out), kDone) << c.line;
    EXPECT_EQ(out, c.reply) << c.line;
    EXPECT_EQ(c.setting->load(), c.value) << c.line;
  }
  // These run during a search too.
  Thinking = 1;
  std::string out;
  EXPECT_EQ(Run("smpgroup 2", &out), kDone);
  EXPECT_EQ(SmpGroupSize.load(), 2);
}

// With every root move searched, the index is the count: the rule taken as written would read the entry
// one past the list (a stale move from an earlier, longer list) and may refuse the split for it.
TEST_F(SmpCommands, RootSplitRuleWithEveryRootMoveSearched) {
  RootMoveCount = 3;
  for (int i = 0; i < 3; ++i) RootMoves[i] = RootMove{0, static_cast<Move>(i + 1), kRootSearched};
  RootMoves[3] = RootMove{0, 9, kRootBigTree};
  RootValue = 0;
  LastRootValue = 0;
  EXPECT_EQ(RootSplitAllowed(), 1);
  // The rules themselves: a large subtree next refuses; a value drop of more than 33 refuses in the
  // first third of the list.
  RootMoveCount = 6;
  RootMoves[0].status = kRootSearched;
  RootMoves[1].status = 0;
  RootMoves[1].status = kRootBigTree;
  EXPECT_EQ(RootSplitAllowed(), 0);
  for (int i = 1; i < 6; ++i) RootMoves[i].status = 0;
  RootValue = -34;
  EXPECT_EQ(RootSplitAllowed(), 0);
  RootValue = -33;
  EXPECT_EQ(RootSplitAllowed(), 1);
  RootValue = -100;
  RootMoves[1].status = RootMoves[2].status = kRootSearched;
  EXPECT_EQ(RootSplitAllowed(), 1) << "index 3 is past a third of 6";
}

// Weights the helpers read as they search, and the move notation, change only between searches when
// helpers exist; with one thread they change at once, as before.
TEST_F(SmpCommands, SettingsHelpersReadAreRefusedWhileTheySearch) {
  Thinking = 1;
  SmpMaxThreads = 4;
  EXPECT_EQ(Run("personality 1 3"), kRefused);
  EXPECT_EQ(CheckExtension, 1);
  EXPECT_EQ(Run("output long"), kRefused);
  EXPECT_EQ(LongOutput, 0);
  SmpMaxThreads = 1;
  EXPECT_EQ(Run("personality 1 3"), kDone);
  EXPECT_EQ(CheckExtension, 3);
  EXPECT_EQ(Run("output long"), kDone);
  EXPECT_EQ(LongOutput, 1);
}

}  // namespace
}  // namespace tolvak

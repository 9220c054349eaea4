// Time allocation: the worked examples and hand-computed rows for each mode; the clock bookkeeping.
#include <gtest/gtest.h>

#include "board/game_state.h"
#include "board/output.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "search_test_support.h"
#include "main/startup.h"

namespace tolvak {
namespace {

struct Clocks {
  int mode;          // SuddenDeathMode
  int remaining;     // own clock
  int opponent;      // opponent's clock
  int increment;
  int moves_to_go;   // MovesToTimeControl of the side
  int primary_moves, primary_time;
  int move_number;
  int pondering;
  int out_of_book;   // MovesOutOfBook
  int usage, timebook_factor, timebook_span, operator_time, fixed_time;
  int kind;          // search kind
  int limit, hard;   // expected TimeLimit and AbsoluteTimeLimit
  const char* why;
};

class TimeAllocation : public ::testing::Test {
 protected:
  void TearDown() override { ResetProgramSettings(); }
};

TEST_F(TimeAllocation, TableOfModes) {
  // All 62 units of non-pawn material on the board: 32 moves left by the table.
  testing::SearchPosition pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  const Clocks rows[] = {
      // Sudden death, 10 minutes, no increment, pondering: 60000 / (32 + 2) = 1764; hard min(30000, 10584, 16764).
      {1, 60000, 60000, 0, 60, 60, 180000, 1, 1, 5, 0, 0, 0, 0, 0, 1, 1764, 10584, "worked example 1"},
      // 40 moves in 120 minutes at move 1: share 18000, surplus 0; hard min(360000, 108000, 198000).
      {0, 720000, 720000, 0, 40, 40, 720000, 1, 1, 5, 0, 0, 0, 0, 0, 1, 18000, 108000, "worked example 2"},
      // Sudden death without pondering: 60000 / (32 + 8) = 1500; hard min(30000, 9000, 16500).
      {1, 60000, 60000, 0, 60, 60, 180000, 1, 0, 5, 0, 0, 0, 0, 0, 1, 1500, 9000, "no pondering"},
      // Increment 5 s, 5 minutes, no pondering: 30000 / 34 + 500 = 1382; hard min(15000, 8292, 8882).
      {1, 30000, 30000, 500, 60, 60, 180000, 1, 0, 5, 0, 0, 0, 0, 0, 1, 1382, 8292, "increment"},
      // The same just out of book: x 1.2 = 1658; hard min(15000, 9948, 9158).
      {1, 30000, 30000, 500, 60, 60, 180000, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1658, 9158, "increment out of book"},
      // Nearly flagged with increment: R < increment + 250 -> increment / 2; R - target >= 50.
      {1, 700, 700, 500, 60, 60, 180000, 1, 0, 5, 0, 0, 0, 0, 0, 1, 250, 350, "low clock with increment"},
      // 40/120 with 30 minutes banked, R 900000: share 18000, surplus 180000, fair 22500,
      // target min(22500, 36000) = 22500;
      // hard min(450000, 135000, 90000 + 225000 + 22500) = 135000.
      {0, 900000, 900000, 0, 40, 40, 720000, 1, 1, 5, 0, 0, 0, 0, 0, 1, 22500, 135000, "surplus"},
      // Usage +10%: 1764 -> 1940 (rounded); the hard limit is taken before.
      {1, 60000, 60000, 0, 60, 60, 180000, 1, 1, 5, 10, 0, 0, 0, 0, 1, 1940, 10584, "usage"},
      // Timebook 100% over 10 moves just out of book: extra (1764 x 100 x 11 / 10) / 100 = 1940.
      {1, 60000, 60000, 0, 60, 60, 180000, 1, 1, 0, 0, 100, 10, 0, 0, 1, 3704, 10584, "timebook"},
      // Fixed "st" time: both limits are it.
      {0, 720000, 720000, 0, 40, 40, 720000, 1, 1, 5, 0, 0, 0, 0, 500, 1, 500, 500, "st"},
      // The short search for a move to ponder on: a tenth, hard three times that.
      {1, 60000, 60000, 0, 60, 60, 180000, 1, 1, 5, 0, 0, 0, 0, 0, 2, 176, 528, "ponder-move search"},
      // Behind 2.0 on time: 1764 / 6 = 294.
      {1, 60000, 130000, 0, 60, 60, 180000, 1, 1, 5, 0, 0, 0, 0, 0, 1, 294, 10584, "behind on time"},
      // Mode 0 cap 3 x 180000 / 60 = 9000 with a large surplus: R 1000000, share 3000, fair 16666,
      // surplus 820000 -> target min(16666, 6000) = 6000; cap 9000 keeps it.
      {0, 1000000, 1000000, 0, 60, 60, 180000, 1, 1, 5, 0, 0, 0, 0, 0, 1, 6000, 36000, "mode 0 within its cap"},
  };
  for (const Clocks& r : rows) {
    SuddenDeathMode = r.mode;
    RemainingTime[1] = r.remaining;
    RemainingTime[0] = r.opponent;
    TimeIncrement = r.increment;
    MovesToTimeControl[1] = r.moves_to_go;
    PrimaryMoves = r.primary_moves;
    PrimaryTime = r.primary_time;
    MoveNumber = r.move_number;
    PonderingEnabled = r.pondering;
    MovesOutOfBook = r.out_of_book;
    UsagePercent = r.usage;
    TimebookFactor = r.timebook_factor;
    TimebookSpan = r.timebook_span;
    OperatorTime = r.operator_time;
    SearchTimeLimit = r.fixed_time;
    RootWhiteToMove = 1;
    testing::StdoutOf([&] { AllocateSearchTime(pos.block(), r.kind); });
    EXPECT_EQ(TimeLimit, r.limit) << r.why;
    EXPECT_EQ(AbsoluteTimeLimit, r.hard) << r.why;
  }
}

TEST_F(TimeAllocation, ZeroMovesToTheControlAndALargeTimebookBonus) {
  testing::SearchPosition pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  RootWhiteToMove = 1;
  // "settc" can leave 0 moves to the control: fair divides by 1 (R 60000, share 3000, surplus 60000).
  SuddenDeathMode = 0;
  RemainingTime[0] = RemainingTime[1] = 60000;
  MovesToTimeControl[1] = 0;
  testing::StdoutOf([&] { AllocateSearchTime(pos.block(), 1); });
  EXPECT_EQ(TimeLimit, 6000);
  // Sudden death with a huge clock: target 6800000 / 34 = 200000; the bonus (200000 x 500 x 31 / 30) / 100
  // = 1033333 needs more than 32 bits on the way.
  SuddenDeathMode = 1;
  MovesToTimeControl[1] = 60;
  RemainingTime[0] = RemainingTime[1] = 6800000;
  TimebookFactor = 500;
  TimebookSpan = 30;
  MovesOutOfBook = 0;
  testing::StdoutOf([&] { AllocateSearchTime(pos.block(), 1); });
  EXPECT_EQ(TimeLimit, 200000 + 1033333);
}

TEST_F(TimeAllocation, ControlsOfNoMovesDivideAsOne) {
  testing::SearchPosition pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  RootWhiteToMove = 1;
  SuddenDeathMode = 0;
  RemainingTime[0] = RemainingTime[1] = 60000;
  // Past the primary control with no secondary moves, and a primary control of none at all.
  for (int row = 0; row < 2; ++row) {
    PrimaryMoves = row ? 0 : 40;
    MoveNumber = row ? 1 : 41;
    SecondaryMoves = 0;
    MovesToTimeControl[1] = 0;
    testing::StdoutOf([&] { AllocateSearchTime(pos.block(), 1); });
    EXPECT_GT(TimeLimit, 0) << row;
    EXPECT_LE(AbsoluteTimeLimit, 30000) << row;
  }
  SecondaryMoves = 30;
}

TEST_F(TimeAllocation, HardLimitHoldsBeforeTheFirstRootMoveNodeLimitDoesNot) {
  testing::SearchPosition pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  SearchBlock* block = pos.block();
  RootMoveCount = 20;
  for (int i = 0; i < RootMoveCount; ++i) RootMoves[i].status = 0;
  IterationDepth = 9;
  Pondering = 0;
  AnalyzeModeActive = 0;
  FirstRootMoveDone = 0;
  // A ponder search resumed deep and turned into the real search, its hard limit long passed.
  SearchStartTime = ReadClock() - 1000;
  TimeLimit = 50;
  AbsoluteTimeLimit = 100;
  EXPECT_EQ(ShouldStopSearch(block, 0), 1);
  // A node limit below what the root list cost waits for a move to play.
  TimeLimit = AbsoluteTimeLimit = 1000000;
  SearchNodeLimit = 10;
  block->nodes_searched = 100;
  EXPECT_EQ(ShouldStopSearch(block, 0), 0);
  FirstRootMoveDone = 1;
  EXPECT_EQ(ShouldStopSearch(block, 0), 1);
  SearchNodeLimit = 0;
  FirstRootMoveDone = 0;
  RootMoveCount = 0;
  IterationDepth = 0;
  TimeLimit = 100;
}

TEST_F(TimeAllocation, TimeLineTexts) {
  testing::SearchPosition pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  RootWhiteToMove = 1;
  SuddenDeathMode = 0;
  MovesToTimeControl[1] = 40;
  PrimaryMoves = 40;
  PrimaryTime = 720000;
  RemainingTime[0] = RemainingTime[1] = 720000;
  MovesOutOfBook = 5;
  std::string out = testing::StdoutOf([&] { AllocateSearchTime(pos.block(), 1); });
  EXPECT_EQ(out, "              time surplus   0.00  time limit 3:00 (+0.00) (18:00)\n");
  SuddenDeathMode = 1;
  RemainingTime[0] = RemainingTime[1] = 60000;
  UsagePercent = -10;
  EasyMove = 1;
  out = testing::StdoutOf([&] { AllocateSearchTime(pos.block(), 1); });
  EXPECT_EQ(out, "              time limit 15.88 (+0.00) (1:45)/(-10) [easy move]\n");
}

TEST_F(TimeAllocation, AccountingStepsTheControl) {
  SecondaryMoves = 30;
  SecondaryTime = 90000;
  RemainingTime[0] = 1000;
  MovesToTimeControl[0] = 1;
  TimeIncrement = 100;
  SuddenDeathMode = 2;
  std::string out = testing::StdoutOf([] { AccountTimeControl(1500, 0); });
  // The use is capped at the clock, the control adds its time, then the increment.
  EXPECT_EQ(RemainingTime[0], 0 + 90000 + 100);
  EXPECT_EQ(MovesToTimeControl[0], 30);
  EXPECT_EQ(SuddenDeathMode, 1);
  EXPECT_EQ(out, "time control reached (black)\n");
}

}  // namespace
}  // namespace tolvak

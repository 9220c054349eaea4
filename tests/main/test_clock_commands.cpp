#include <gtest/gtest.h>

#include <string>

#include "board/game_state.h"
#include "board/output.h"
#include "main/clock_commands.h"
#include "main/game_commands.h"
#include "main/interpreter.h"
#include "main/search_commands.h"
#include "search/search_state.h"
#include "main/startup.h"

namespace tolvak {
namespace {

// Every clock setting back to its default before and after each case.
class ClockCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Start-up values with full clocks.
  void Reset() {
    ResetProgramSettings();
    RemainingTime[0] = RemainingTime[1] = 180000;
  }
  int Run(const char* line, std::string* out = nullptr) {
    testing::internal::CaptureStdout();
    SetCommandLine(line);
    int result = ExecuteOption(nullptr);
    std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return result;
  }
};

TEST(ClockText, ParseTimeTextAndFormatClockHMS) {
  struct Case {
    const char* text;
    int seconds;
  };
  for (const Case& c : {Case{"90", 90}, Case{"1:30", 90}, Case{"1:02:03", 3723}, Case{"", 0}, Case{"0:45", 45}})
    EXPECT_EQ(ParseTimeText(c.text), c.seconds) << c.text;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ParseTimeText("1x5"), 15);  // the stray character is reported and skipped
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "illegal character in time, please re-enter\n");
  EXPECT_STREQ(FormatClockHMS(391000), "  1:05:10");
  EXPECT_STREQ(FormatClockHMS(5999), "  0:00:59");
  EXPECT_STREQ(FormatClockHMS(36000000), "100:00:00");
}

// "level": moves, time (m or m:ss), increment; worked out by hand.
TEST_F(ClockCommandTest, LevelArithmetic) {
  struct Case {
    const char* line;
    int primary_moves, primary_time, secondary_moves, increment, sudden_death;
    const char* output;
  };
  const Case cases[] = {
      {"level 40 5 0", 40, 30000, 40, 0, 0,
       "40 moves/300 seconds primary time control\n40 moves/300 seconds secondary time control\n"},
      {"level 0 2:30 12", 1000, 15000, 1000, 1200, 1, " game/150 seconds primary time control\nincrement 12 seconds.\n"},
      // Tenths of a second of increment are kept, not truncated.
      {"level 40 5 0.5", 40, 30000, 40, 50, 0,
       "40 moves/300 seconds primary time control\n40 moves/300 seconds secondary time control\n"
       "increment 0.5 seconds.\n"},
      {"level 0 0:10 0.1", 1000, 1000, 1000, 10, 1, " game/10 seconds primary time control\nincrement 0.1 seconds.\n"},
  };
  for (const Case& c : cases) {
    Reset();
    std::string out;
    EXPECT_EQ(Run(c.line, &out), kDone);
    EXPECT_EQ(PrimaryMoves, c.primary_moves) << c.line;
    EXPECT_EQ(PrimaryTime, c.primary_time) << c.line;
    EXPECT_EQ(SecondaryMoves, c.secondary_moves) << c.line;
    EXPECT_EQ(SecondaryTime, c.primary_time) << c.line;
    EXPECT_EQ(RemainingTime[0], c.primary_time) << c.line;
    EXPECT_EQ(RemainingTime[1], c.primary_time) << c.line;
    EXPECT_EQ(MovesToTimeControl[0], c.secondary_moves) << c.line;
    EXPECT_EQ(TimeIncrement, c.increment) << c.line;
    EXPECT_EQ(SuddenDeathMode, c.sudden_death) << c.line;
    EXPECT_EQ(out, c.output) << c.line;
  }
  std::string out;
  Run("level 40 5", &out);
  EXPECT_EQ(out, "usage:  level <nmoves> <stime> <inc>\n");
}

TEST_F(ClockCommandTest, ConsoleTimeSettcAndMoveNumber) {
  std::string out;
  EXPECT_EQ(Run("time", &out), kDone);  // 60 moves in 1800 minutes
  EXPECT_EQ(PrimaryTime, 180000 * 60);
  EXPECT_EQ(RemainingTime[1], 180000 * 60);
  EXPECT_EQ(TimeSurplusThreshold, 180000 * 60 / 6);
  Reset();
  EXPECT_EQ(Run("time 40 120", &out), kDone);
  EXPECT_EQ(PrimaryTime, 120 * 6000);
  EXPECT_EQ(out, "40 moves/120 minutes primary time control\n40 moves/120 minutes secondary time control\n");
  Reset();
  EXPECT_EQ(Run("settc 20 1:30 20 45", &out), kDone);
  EXPECT_EQ(RemainingTime[1], 540000);
  EXPECT_EQ(RemainingTime[0], 270000);
  EXPECT_EQ(MovesToTimeControl[1], 20);
  Thinking = 1;
  EXPECT_EQ(Run("settc 20 1:30 20 45"), kRefused);
  EXPECT_EQ(Run("mn 17", &out), kDone);  // runs during a search
  EXPECT_EQ(MoveNumber, 17);
  Thinking = 0;
  EXPECT_EQ(Run("timeleft 30 45"), kDone);
  EXPECT_EQ(RemainingTime[1], 3000);
  EXPECT_EQ(RemainingTime[0], 4500);
}

TEST_F(ClockCommandTest, ClockShowsBothSidesAndSuddenDeath) {
  std::string out;
  RemainingTime[1] = 391000;
  RemainingTime[0] = 6000;
  MovesToTimeControl[1] = 12;
  MovesToTimeControl[0] = 13;
  Run("clock", &out);
  EXPECT_EQ(out, "time remaining (white):   1:05:10  (12 more moves)\ntime remaining (black):   0:01:00  (13 more moves)\n\n");
  SuddenDeathMode = 1;
  Run("clock", &out);
  EXPECT_EQ(out, "time remaining (white):   1:05:10\ntime remaining (black):   0:01:00\n\nSudden-death time control in effect\n");
}

// "time" and "otime" name the program's clock and its opponent's, whatever side the last search had.
TEST_F(ClockCommandTest, TimeAndOtimeFollowTheProgramsColour) {
  XboardMode = 1;
  ProgramSide = 1;      // the last game it played White
  RootWhiteToMove = 1;  // and its last search was for White
  Run("time 1000");
  Run("otime 60000");
  ApplyPendingClocks(0);  // now it plays Black
  EXPECT_EQ(RemainingTime[0], 1000);
  EXPECT_EQ(RemainingTime[1], 60000);
  // While its own search or ponder search runs, the root side is the program's.
  Pondering = 1;
  RootWhiteToMove = 0;
  Run("time 777");
  Run("otime 888");
  EXPECT_EQ(RemainingTime[0], 777);
  EXPECT_EQ(RemainingTime[1], 888);
}

// The flag claim must reach the front end, which sees only level 4095 in protocol mode.
TEST_F(ClockCommandTest, FlagClaimReachesTheFrontEnd) {
  XboardMode = 1;
  DisplayOptions &= 0xF40;
  FlagEnabled = 1;
  ProgramSide = 1;
  std::string out;
  Run("otime 0", &out);
  EXPECT_EQ(out, "1-0 {Black ran out of time}\n");
  ProgramSide = 0;
  Run("otime -5", &out);
  EXPECT_EQ(out, "0-1 {White ran out of time}\n");
  FlagEnabled = 0;
  Run("otime 0", &out);
  EXPECT_EQ(out, "");
}

TEST_F(ClockCommandTest, PingVariantAndProtocolSwitches) {
  std::string out;
  XboardMode = 1;
  // Idle in analyze mode: answered at once (the analysis loop may wait for input for a long time).
  AnalyzeModeActive = 1;
  Run("ping 9", &out);
  EXPECT_EQ(out, "pong 9\n");
  EXPECT_EQ(PendingPing, 0);
  AnalyzeModeActive = 0;
  Pondering = 1;
  Run("ping 10", &out);
  EXPECT_EQ(out, "pong 10\n");
  Pondering = 0;
  Thinking = 1;
  Run("ping 11", &out);  // the own search: after the move
  EXPECT_EQ(out, "");
  EXPECT_EQ(PendingPing, 11);
  Thinking = 0;
  // The announced variants need no move.
  EXPECT_EQ(Run("variant nocastle", &out), kDone);
  EXPECT_EQ(out, "");
  EXPECT_EQ(Run("variant normal", &out), kDone);
  // Any other variant is the front end's to set up; the program then moves.
  EXPECT_EQ(Run("variant suicide", &out), kStartSearch);
  EXPECT_EQ(out, "command=[variant suicide]\n");
  EXPECT_EQ(Run("random", &out), kDone);
  XboardMode = 0;
  EXPECT_EQ(Run("random", &out), kNoCommand);
  EXPECT_EQ(Run(".", &out), kNoCommand);
}

}  // namespace
}  // namespace tolvak

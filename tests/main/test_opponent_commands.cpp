/*
 * Feeds opponent-related command lines to the option interpreter and checks the global settings
 * they leave behind. Each line is stored first, then executed with a null search block, so these
 * commands have to work without a position. Settings persist between commands within a test, and
 * the fixture resets them afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/game_state.h"
#include "book/book_learn.h"
#include "book/book_probe.h"
#include "main/game_commands.h"
#include "main/interpreter.h"
#include "search/search_state.h"
#include "main/startup.h"

namespace tolvak {
namespace {

class OpponentCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_log_ = LogFile; LogFile = nullptr; }
  void TearDown() override {
    LogFile = saved_log_;
    ResetProgramSettings();
  }
  std::string Run(const char* line) {
    testing::internal::CaptureStdout();
    // ExecuteOption takes no text itself; it works on the line stored here. The check below is
    // non-fatal, so the stdout capture is ended even when it fails.
    SetCommandLine(line);
    EXPECT_EQ(ExecuteOption(nullptr), kDone) << line;
    return testing::internal::GetCapturedStdout();
  }
  std::FILE* saved_log_ = nullptr;
};

TEST_F(OpponentCommandsTest, DrawScoreFromTheRatingDifference) {
  struct Row {
    const char* line;
    int computer, own, opponent, draw_score;
  } rows[] = {
      {"rating 0 0", 0, 2500, 2300, -20},        // both 0: 2500 and 2300, 200 above
      {"rating 2400 2450", 0, 2400, 2450, 20},   // a draw is welcome against a stronger opponent
      {"rating 2450 2400", 0, 2450, 2400, 1},
      {"rating 2700 2400", 0, 2700, 2400, -30},
      {"rating 2900 2400", 0, 2900, 2400, -50},
      {"rating 2900 2400", 1, 2900, 2400, 1},    // against a program a draw is worth 1
  };
  for (const Row& r : rows) {
    // Set before the command, since the score is worked out while it runs: 2900 against 2400 gives
    // -50 with 0 here, but 1 with 1.
    ComputerOpponent = r.computer;
    Run(r.line);
    EXPECT_EQ(OwnRating, r.own) << r.line;
    EXPECT_EQ(OpponentRating, r.opponent) << r.line;
    EXPECT_EQ(AbsoluteDrawScore, r.draw_score) << r.line;
  }
}

TEST_F(OpponentCommandsTest, ListedNamesAndTheirEffects) {
  Run("list GM +kasparov +Karpov");
  Run("name Kasparov");  // lowered before the lookup: found
  EXPECT_EQ(BookWidth, 3);
  EXPECT_EQ(ResignThreshold, 6);
  EXPECT_EQ(DrawOfferCount, 4);
  // The tag keeps the capital; only the lookup uses the lowered name.
  EXPECT_STREQ(PgnWhite, "Kasparov");
  EXPECT_STREQ(PgnBlack, "Tolvak 23.3 QZ (ZK ltd edition)");
  // A value other than the 3 a listed name sets, so an unchanged 5 proves the lookup had no
  // effect.
  BookWidth = 5;
  Run("name Karpov");  // stored with a capital: never found
  EXPECT_EQ(BookWidth, 5);
  Run("mode tournament");
  Run("name kasparov");  // tournament mode: the tags only
  EXPECT_EQ(BookWidth, 5);
  Run("mode match");
  EXPECT_FLOAT_EQ(BookFrequencyWeight, 0.2f);
  Run("computer");
  EXPECT_EQ(ComputerOpponent, 1);
  EXPECT_EQ(BookWidth, 1);
  EXPECT_EQ(ResignThreshold, 10);
}

}  // namespace
}  // namespace tolvak

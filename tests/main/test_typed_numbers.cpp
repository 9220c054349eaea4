// Numbers typed into commands: a word that is no number, has letters after its digits or lies outside
// the command's range gets the command's usage text and leaves every setting as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "board/game_state.h"
#include "board/output.h"
#include "evaluate/personality.h"
#include "main/game_commands.h"
#include "main/interpreter.h"
#include "search/search_state.h"

namespace tolvak {
namespace {

// Snapshot of the settings that a refused command must leave alone, so that a single comparison
// covers them all.
struct Settings {
  int depth;
  std::int64_t nodes;
  int primary_moves, primary_time, secondary_moves, secondary_time, increment, sudden_death;
  int clocks[2], moves_to_go[2];
  int move_number, resign_threshold, resign_count, skill;

  static Settings Now() {
    // The values are matched to the fields by position. Two int fields in the wrong order would
    // still compile, so keep this list in the order of the declarations.
    return {SearchDepthLimit, SearchNodeLimit, PrimaryMoves, PrimaryTime, SecondaryMoves, SecondaryTime,
            TimeIncrement, SuddenDeathMode, {RemainingTime[0], RemainingTime[1]},
            {MovesToTimeControl[0], MovesToTimeControl[1]}, MoveNumber, ResignThreshold, ResignCount,
            SkillLevel};
  }
  // Compares the arrays element by element too. A new field joins the comparison by itself, but
  // Now() must also fill it: left out there, it would be zero in both snapshots and a change would
  // go unnoticed.
  bool operator==(const Settings&) const = default;
};

class TypedNumbers : public ::testing::Test {
 protected:
  void SetUp() override {
    history_ = std::tmpfile();
    ASSERT_NE(history_, nullptr);
    HistoryFile = history_;
    XboardMode = 0;
    DisplayOptions = 0xCFF;
    // Values other than the defaults, so that a change to a default would show.
    SearchDepthLimit = 7;
    SearchNodeLimit = 12345;
    PrimaryMoves = SecondaryMoves = MovesToTimeControl[0] = MovesToTimeControl[1] = 40;
    PrimaryTime = SecondaryTime = RemainingTime[0] = RemainingTime[1] = 30000;
    TimeIncrement = 200;
    MoveNumber = 9;
    ResignThreshold = 6;
    ResignCount = 4;
  }
  void TearDown() override {
    // The global is cleared before the close so that it never refers to a closed stream.
    HistoryFile = nullptr;
    std::fclose(history_);
    // These values are written out, not saved by SetUp, so a setting added there needs its own
    // line here or it leaks into later tests.
    SearchDepthLimit = 0;
    SearchNodeLimit = 0;
    PrimaryMoves = MovesToTimeControl[0] = MovesToTimeControl[1] = 60;
    SecondaryMoves = 30;
    PrimaryTime = RemainingTime[0] = RemainingTime[1] = 180000;
    SecondaryTime = 90000;
    TimeIncrement = 0;
    MoveNumber = 1;
    ResignThreshold = 9;
    ResignCount = 5;
  }
  std::FILE* history_ = nullptr;
};

TEST_F(TypedNumbers, RefusedWithTheUsageTextAndNothingChanges) {
  const char* const sd = "usage:  sd <depth>\n";
  const char* const level = "usage:  level <nmoves> <stime> <inc>\n";
  const char* const time = "usage:  time <nmoves|sd> <minutes> [<nmoves|sd> <minutes> <inc>]\n";
  const char* const resign = "usage:  resign <pawns> [<count>]\n";
  const char* const log = "usage:  log on|off|n [filename]\n";
  // Besides plain words and trailing letters, the rows try the edges of int: -2147483648 has no
  // positive counterpart, and 2147483647 minutes no longer fits once turned into a smaller unit.
  // In "time 40 5 0 5" the first control is valid and the second is not, so a command that stored
  // values as it read them would fail the comparison.
  const struct {
    const char* line;
    const char* usage;
  } rows[] = {
      {"sd abc", sd},
      {"sd -3", sd},
      {"sd 4x", sd},
      {"depth 5x", "usage:  depth <n>\n"},
      {"sn 1e6", "usage:  sn <nodes>\n"},
      {"sn -5", "usage:  sn <nodes>\n"},
      {"perft 30x", "usage:  perft <maxply>\n"},
      {"level x y z", level},
      {"level 40 5x 0", level},
      {"level 40 5:3q 0", level},
      {"level 40 5 2s", level},
      {"level -1 5 0", level},
      {"time 0 5", time},
      {"time x 5", time},
      {"time 40 5 0 5", time},
      {"time 40 5 30 5 x", time},
      {"time 2147483647 2147483647", time},
      {"reset abc", "usage:  reset <movenumber>\n"},
      {"reset -2147483648", "usage:  reset <movenumber>\n"},
      {"resign x", resign},
      {"resign 5 x", resign},
      {"resign -2147483648", resign},
      {"log -x", log},
      {"log -2147483648", log},
      {"mn abc", "usage:  mn <number>\n"},
      {"mn 0", "usage:  mn <number>\n"},
      {"skill abc", "usage:  skill <1-100>\n"},
  };
  for (const auto& row : rows) {
    // Taken anew for each row, so a setting changed by one line is reported for that line only and
    // does not fail the rows after it.
    const Settings before = Settings::Now();
    testing::internal::CaptureStdout();
    SetCommandLine(row.line);
    // A refused line still counts as handled, hence kDone and not an error result.
    EXPECT_EQ(ExecuteOption(nullptr), kDone) << row.line;
    // The whole output has to match, so an extra message beside the usage text fails too.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.usage) << row.line;
    EXPECT_TRUE(Settings::Now() == before) << row.line;
  }
}

}  // namespace
}  // namespace tolvak

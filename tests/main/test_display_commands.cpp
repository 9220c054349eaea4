#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/output.h"
#include "main/display_commands.h"
#include "main/interpreter.h"
#include "search/search_state.h"
#include "main/startup.h"

namespace tolvak {
namespace {

struct WordCase {
  const char* word;
  int index;  // even: set bit index / 2, odd: clear it, -1 nothing
};

// The words are tried in row order, each before its "no" form; the first one the word abbreviates wins.
constexpr WordCase kWordCases[] = {
    {"time", 0},      {"t", 0},         {"notime", 1},    {"no", 1},   {"n", 1},
    {"c", 2},         {"nochanges", 3}, {"v", 4},         {"s", 6},    {"e", 8},
    {"moves", 10},    {"mov", 10},      // "mov" is "moves": that row comes before "movenum"
    {"movenum", 12},  {"movenu", 12},   {"nom", 11},      {"nomovenum", 13},
    {"g", 14},        {"nog", 15},      {"nod", 16},      {"nodes", 16}, {"nonodes", 17},
    {"p", 18},        {"noply1", 19},   {"times", -1},    {"x", -1},     {"notimes", -1},
};

TEST(DisplayWordTest, FirstRowThatTheWordAbbreviates) {
  for (const WordCase& c : kWordCases) EXPECT_EQ(FindDisplayWord(c.word), c.index) << c.word;
}

TEST(DisplayWordTest, MovSetsTheMovesBitOnly) {
  DisplayOptions = 0xC00;
  RunCommandLine("display mov");
  EXPECT_EQ(DisplayOptions, 0xC00 | kDisplayMoves);
  RunCommandLine("display nomovenum");
  EXPECT_EQ(DisplayOptions, 0xC00 | kDisplayMoves);
  ResetProgramSettings();
}

TEST(ServerSettingsTest, KibitzWhisperAndChannel) {
  struct Case {
    const char* line;
    int kibitz, channel;
    const char* title;
  };
  const Case cases[] = {
      {"kibitz 3", 3, 0, ""},
      {"whisper 3", 19, 0, ""},
      {"kibitz", 19, 0, ""},        // usage: unchanged
      {"kibitz 3x", 19, 0, ""},     // not a number: unchanged
      {"channel 5 a*b*c", 19, 5, "abc"},
      {"channel 0 x/y=z", 19, 5, "x/y=z"},  // 0 keeps the channel; '/' and '=' stay in the title
      {"channel 7", 19, 7, ""},
      // Regression: the title setting holds 31 characters; a longer title was copied past its end.
      {"channel 7 abcdefghijklmnopqrstuvwxyz0123456789", 19, 7, "abcdefghijklmnopqrstuvwxyz01234"},
      {"channel 99999999999 t", 19, 7, "abcdefghijklmnopqrstuvwxyz01234"},
  };
  KibitzLevel = 0;
  IcsChannel = 0;
  IcsChannelTitle[0] = 0;
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    RunCommandLine(c.line);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(KibitzLevel, c.kibitz) << c.line;
    EXPECT_EQ(IcsChannel, c.channel) << c.line;
    EXPECT_STREQ(IcsChannelTitle, c.title) << c.line;
  }
  KibitzLevel = 0;
  IcsChannel = 0;
  IcsChannelTitle[0] = 0;
}

TEST(ServerSettingsTest, LineLength) {
  LineLength = 80;
  struct Case {
    const char* line;
    const char* out;
    int value;
  };
  const Case cases[] = {
      {"linelength", "line length set to 80.\n", 80},
      {"linelength 100", "line length set to 100.\n", 100},
      {"linelength 3 4", "usage:  linelength <n>\n", 100},
      {"linelength 4294967396", "usage:  linelength <n>\n", 100},
      {"linelength -5", "usage:  linelength <n>\n", 100},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    RunCommandLine(c.line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.line;
    EXPECT_EQ(LineLength, c.value) << c.line;
  }
  LineLength = 80;
}

}  // namespace
}  // namespace tolvak

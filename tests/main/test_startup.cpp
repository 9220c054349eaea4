/*
 * Checks how the next log number is picked from the files in the log directory, and how typed path
 * commands change the path settings. Both fixtures work on program-wide settings, so they reset
 * them before and after a case. The log cases put empty files in a temporary directory and call
 * NextLogFileNumber repeatedly, since its answer depends on earlier calls as well as on the files.
 * The path cases send a line through SetCommandLine and ExecuteOption, then compare the captured
 * output and the stored paths.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "board/game_state.h"
#include "main/interpreter.h"
#include "main/startup.h"

namespace tolvak {
namespace {

class LogNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mkdtemp(dir_), nullptr);
    ResetProgramSettings();
    // Must follow the reset, which puts LogPath back to its default of ".".
    std::snprintf(LogPath, kPathSize, "%s", dir_);
  }
  void TearDown() override {
    std::string command = std::string("rm -rf ") + dir_;
    EXPECT_EQ(std::system(command.c_str()), 0);
    ResetProgramSettings();
  }
  // Pads the number to three digits, so Touch(5, "game") creates game.005.
  void Touch(int n, const char* stem = "log") {
    char name[300];
    std::snprintf(name, sizeof name, "%s/%s.%03d", dir_, stem, n);
    std::FILE* f = std::fopen(name, "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // mkdtemp overwrites the six X characters in place, so this has to be a writable array.
  char dir_[32] = "/tmp/tolvak-logs-XXXXXX";
};

TEST_F(LogNumberTest, FirstNumberWithNeitherFileThenOnFromThere) {
  for (int n = 1; n <= 4; ++n) Touch(n);
  Touch(5, "game");  // a game file without its log is taken as well
  Touch(7);
  // 1 to 4 have logs and 5 has a game file, which leaves 6; the next call goes on from 7, finds
  // its log and gives 8.
  EXPECT_EQ(NextLogFileNumber(), 6);
  EXPECT_EQ(NextLogFileNumber(), 8);  // later pairs skip what exists too
  EXPECT_EQ(NextLogFileNumber(), 9);
}

TEST_F(LogNumberTest, NoNumberFreeGivesZero) {
  // Odd numbers get a log and even ones a game file, so one file of the pair is enough to block
  // each number.
  for (int n = 1; n <= kLastLogNumber; ++n) Touch(n, n % 2 ? "log" : "game");
  EXPECT_EQ(NextLogFileNumber(), 0);
  EXPECT_EQ(NextLogFileNumber(), 0);
}

TEST_F(LogNumberTest, NumberChosenBeforeStartUpIsUsed) {
  NextLogNumber = 12;
  EXPECT_EQ(NextLogFileNumber(), 12);
  EXPECT_EQ(NextLogFileNumber(), 13);
}

class PathCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramSettings(); }
  void TearDown() override {
    ResetProgramSettings();
    LogFile = nullptr;
  }
  static int Run(const std::string& line, std::string* out) {
    testing::internal::CaptureStdout();
    SetCommandLine(line.c_str());
    int result = ExecuteOption(nullptr);
    *out = testing::internal::GetCapturedStdout();
    return result;
  }
};

TEST_F(PathCommandTest, SettingChosenByTheFullKeywordAndParenthesisedLists) {
  const char* usage = "usage:  bookpath|perspath|logpath|tbpath <path>\n";
  const char* unbalanced = "ERROR multiple paths must be enclosed in ( and )\n";
  struct {
    const char* line;
    const char* book;
    const char* log;
    const char* tb;
    const char* out;
  } cases[] = {
      {"bookpath=/books", "/books", ".", "./TB", ""},
      {"logpath logs/today", ".", "logs/today", "./TB", ""},
      {"tbpath (C:/tb3;D:/tb4)", ".", ".", "C:/tb3;D:/tb4", ""},
      {"tbpath (a;b) and more", ".", ".", "a;b", ""},
      {"tbpath (C:/tb3", ".", ".", "./TB", unbalanced},
      {"bookp x", ".", ".", "./TB", ""},  // an abbreviation runs but names no setting
      {"logp x", ".", ".", "./TB", ""},
      {"tb", ".", ".", "./TB", usage},
      {"logpath", ".", ".", "./TB", usage},
  };
  for (auto& c : cases) {
    ResetProgramSettings();
    std::string out;
    EXPECT_EQ(Run(c.line, &out), kDone) << c.line;
    EXPECT_EQ(out, c.out) << c.line;
    EXPECT_STREQ(BookPath, c.book) << c.line;
    EXPECT_STREQ(LogPath, c.log) << c.line;
    EXPECT_STREQ(TablebasePath, c.tb) << c.line;
  }
}

TEST_F(PathCommandTest, AfterStartUpLogAndBookPathsWarnButStillChange) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  // A non-null LogFile is what marks start-up as over for these commands.
  LogFile = log;
  const std::string warning = "ERROR -- this must be used on command line only\n";
  std::string out;
  Run("bookpath /b", &out);
  EXPECT_EQ(out, warning);
  EXPECT_STREQ(BookPath, "/b");
  Run("logp", &out);  // the warning comes before the usage test
  EXPECT_EQ(out, warning + "usage:  bookpath|perspath|logpath|tbpath <path>\n");
  Run("tbpath /t", &out);
  EXPECT_EQ(out, "");
  EXPECT_STREQ(TablebasePath, "/t");
  LogFile = nullptr;
  std::fclose(log);
}

}  // namespace
}  // namespace tolvak

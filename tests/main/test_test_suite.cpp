#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "book/book_file.h"
#include "main/test_suite.h"
#include "search/search_state.h"

namespace tolvak {
namespace {

// The run closes the main book and the start book in use. Regression: the start book's own handle kept
// the closed stream, which the next new game hands to the book probe again.
TEST(TestSuiteBooksTest, ClosedBooksLeaveNoHandleBehind) {
  char path[] = "/tmp/tolvak-suite-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string line = "4k3/8/8/8/8/8/8/4K3 w - - c0 \"no opcode\";\n";
  ASSERT_EQ(write(fd, line.data(), line.size()), static_cast<long>(line.size()));
  close(fd);
  for (bool computer : {false, true}) {
    BookFile = std::tmpfile();
    StartBookFile = std::tmpfile();
    ComputerBookFile = computer ? std::tmpfile() : nullptr;
    ActiveStartBook = computer ? ComputerBookFile : StartBookFile;
    std::FILE* other = computer ? StartBookFile : nullptr;
    testing::internal::CaptureStdout();
    RunTestSuite(path);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error am/bm field missing"), std::string::npos) << out;
    EXPECT_EQ(BookFile, nullptr);
    EXPECT_EQ(ActiveStartBook, nullptr);
    EXPECT_EQ(computer ? ComputerBookFile : StartBookFile, nullptr) << "computer book in use: " << computer;
    // A start book that was not in use stays open.
    EXPECT_EQ(computer ? StartBookFile : ComputerBookFile, other);
    if (other) std::fclose(other);
    StartBookFile = ComputerBookFile = nullptr;
  }
  EXPECT_EQ(TestExitCount, 99);
  unlink(path);
}

TEST(TestSuiteAnswerTest, RightAndWrongByMode) {
  const Move e4 = MoveWord(12, 28, kPawn), d4 = MoveWord(11, 27, kPawn), c4 = MoveWord(10, 26, kPawn);
  struct Case {
    int avoid, count;
    Move played;
    int right;
  };
  const Case cases[] = {
      {0, 2, e4, 1}, {0, 2, d4, 1}, {0, 2, c4, 0},  // moves to play
      {1, 2, e4, 0}, {1, 2, d4, 0}, {1, 2, c4, 1},  // moves to avoid
      {0, 0, e4, 0}, {1, 0, e4, 1},                 // no legal solution word: right only when avoiding
  };
  SolutionMoves[0] = e4;
  SolutionMoves[1] = d4;
  for (const Case& c : cases) {
    AvoidSolutions = c.avoid;
    SolutionCount = c.count;
    EXPECT_EQ(TestAnswerIsRight(c.played), c.right) << c.avoid << " " << c.count << " " << c.played;
  }
  SolutionCount = 0;
  AvoidSolutions = 0;
}

}  // namespace
}  // namespace tolvak

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "../search/search_test_support.h"
#include "board/game_state.h"
#include "board/output.h"
#include "book/book_file.h"
#include "main/benchmark.h"
#include "search/search_state.h"
#include "main/startup.h"

namespace tolvak {
namespace {

std::string FileText(std::FILE* file) {
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

// The deepest completed iteration of every search in a log, in order.
std::vector<int> SearchDepths(const std::string& log) {
  std::vector<int> depths;
  const std::regex line(R"((depth   time  score   variation)|^ *(\d+)-> )", std::regex::multiline);
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
    if ((*it)[1].matched)
      depths.push_back(0);
    else if (!depths.empty())
      depths.back() = std::stoi((*it)[2]);
  }
  return depths;
}

// The routine of every variant, at depths small enough for a unit test: the schedule of the table shifted
// by the offset, and every setting it changes put back, the book handles included.
TEST(BenchmarkTest, DepthScheduleAndRestoredSettings) {
  testing::SearchPosition position("4k3/8/8/8/8/8/4P3/4K3 b - -");
  std::FILE* book = std::tmpfile();
  std::FILE* start_book = std::tmpfile();
  std::FILE* log = std::tmpfile();
  BookFile = book;
  // The program-wide start book: the new game at the end makes it the active one again.
  StartBookFile = ActiveStartBook = start_book;
  LogFile = log;
  SearchTimeLimit = 1234;
  SearchDepthLimit = 7;
  DisplayOptions = 0xC0F;
  TestExitCount = 3;
  MoveNumber = 5;
  std::string out = testing::StdoutOf([] { RunBenchmark(-18); });
  EXPECT_NE(out.find(".....\n"), std::string::npos) << out;
  std::string text = FileText(log);
  LogFile = nullptr;
  EXPECT_NE(text.find("Running benchmark -18. . .\n"), std::string::npos);
  EXPECT_EQ(SearchDepths(text), (std::vector<int>{1, 1, 4, 1, 2, 1})) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Total nodes: \d+\nRaw nodes per second: \d+\n)"
                                                 R"(Total elapsed time: \d+\.\d\d\n)")))
      << text;
  EXPECT_EQ(BookFile, book);
  EXPECT_EQ(ActiveStartBook, start_book);
  EXPECT_EQ(SearchTimeLimit, 1234);
  EXPECT_EQ(SearchDepthLimit, 7);
  EXPECT_EQ(DisplayOptions, 0xC0F);
  EXPECT_EQ(TestExitCount, 99);
  // A new game: the initial position, White to move at move 1.
  EXPECT_EQ(MoveNumber, 1);
  EXPECT_EQ(WhiteToMove, 1);
  EXPECT_EQ(position.block()->pos.board[4], 6);
  EXPECT_EQ(position.block()->pos.board[59], -5);
  BookFile = ActiveStartBook = StartBookFile = nullptr;
  std::fclose(book);
  std::fclose(start_book);
  std::fclose(log);
  ResetProgramSettings();
}

// Regression: a run inside one clock tick divided by zero and turned the infinite rate into an int.
TEST(BenchmarkTest, RateOfShortRuns) {
  EXPECT_EQ(BenchmarkRate(500, 0), 50000);
  EXPECT_EQ(BenchmarkRate(500, 1), 50000);
  EXPECT_EQ(BenchmarkRate(1000, 100), 1000);
  EXPECT_EQ(BenchmarkRate(2, 3), 67);  // rounded
  EXPECT_EQ(BenchmarkRate(std::uint64_t{1} << 40, 1), INT_MAX);
}

}  // namespace
}  // namespace tolvak

#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../board/board_test_support.h"
#include "board/game_state.h"
#include "board/setup.h"
#include "book/book_create.h"
#include "book/book_file.h"
#include "book/book_learn.h"
#include "book/book_probe.h"
#include "search/search_state.h"
#include "main/startup.h"

namespace tolvak {
namespace {

// Runs a test inside a fresh temporary directory (creation writes its runs into the working directory).
class InTempDir {
 public:
  InTempDir() {
    char name[] = "/tmp/tolvak-book-XXXXXX";
    dir_ = mkdtemp(name);
    char here[4096];
    old_ = getcwd(here, sizeof here);
    EXPECT_EQ(chdir(dir_.c_str()), 0);
  }
  ~InTempDir() {
    EXPECT_EQ(chdir(old_.c_str()), 0);
    std::string command = "rm -rf " + dir_;
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

 private:
  std::string dir_, old_;
};

std::string FileBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

void Create(SearchBlock* block, const char* book, const std::string& pgn, int max_ply) {
  CreateBook(block, pgn.c_str(), book, max_ply, 0, 0);
}

TEST(BookLearnValue, WorkedExamples) {
  struct Row {
    int value, depth, rating_difference, expected;
  } rows[] = {
      {300, 20, 0, 75},        // 10 x 0.025 x 300
      {300, 10, 0, 0},         // depth 10 or less counts nothing
      {300, 3, 0, 0},
      {100, 29, 0, 48},        // 19 x 0.025 x 100 = 47.5
      {100, 60, 0, 48},        // deeper than 29 counts as 29
      {300, 20, 1000, 0},      // far weaker opponent: a good score counts nothing
      {300, 20, 5000, 0},
      {-300, 20, 1000, -1050},  // ... a bad one the most (0.35)
      {-300, 20, 0, -300},
      {900, 20, 0, 150},       // the value is limited to 600
      {-900, 20, 0, -600},
      {300, 20, -1000, 750},   // a far stronger opponent: 0.25
      {300, 20, -199, 75},     // the rating step is truncated toward zero
      {300, 20, -200, 150},
  };
  for (const Row& r : rows)
    EXPECT_EQ(BookLearnValue(r.value, r.depth, r.rating_difference), r.expected)
        << r.value << " " << r.depth << " " << r.rating_difference;
}

TEST(BookLearnValue, TrendRule) {
  struct Row {
    std::vector<int> scores, depths;
    int given_depth, learn, depth;
  } rows[] = {
      {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, {11, 12, 13, 14, 15, 16, 17, 18, 19, 23}, 15, 100, 23},
      {{100, 90, 80, 70, 60, 50, 40, 30, 20, 10}, {20, 19, 18, 17, 16, 15, 14, 13, 12, 11}, 9, 10, 11},
      // The maximum reached again after the first minimum: the maximum counts, with its deepest search.
      {{50, 100, 0, 60, 100, 10, 20, 30, 40, 50}, {12, 13, 14, 15, 22, 16, 17, 18, 19, 20}, 18, 100, 22},
      // The minimum after the maximum, never followed by it: the minimum; the given depth is deeper.
      {{50, 100, 0, 60, 70, 10, 20, 30, 40, 50}, {12, 13, 14, 15, 22, 16, 17, 18, 19, 20}, 25, 0, 25},
  };
  for (const Row& r : rows) {
    int learn = 0, depth = 0;
    LearnTrend(r.scores.data(), r.depths.data(), 10, r.given_depth, &learn, &depth);
    EXPECT_EQ(learn, r.learn);
    EXPECT_EQ(depth, r.depth);
  }
}

TEST(BookLearning, SpreadOverThePlayedPositions) {
  // A hand-made book: one cluster of three records at the first slot.
  std::FILE* book = std::tmpfile();
  ASSERT_NE(book, nullptr);
  unsigned char word[4];
  PutU32LE(word, static_cast<std::uint32_t>(kBookClustersStart));
  std::fwrite(word, 1, 4, book);
  PutU32LE(word, 0xFFFFFFFFu);
  for (int i = 1; i < kBookIndexEntries; ++i) std::fwrite(word, 1, 4, book);
  PutU32LE(word, 3);
  std::fwrite(word, 1, 4, book);
  BookRecord records[3] = {{1, 0x80000005u, 0.4f}, {2, 0x80000003u, 0.00005f}, {3, 0x80000001u, 1.0f}};
  WriteBookRecords(book, 3, records);
  PutU32LE(word, kBookVersionWord);
  std::fwrite(word, 1, 4, book);
  std::FILE* saved = BookFile;
  BookFile = book;
  BookLearningEnabled = 1;
  BookPositionCount = 0;
  // The first position had one book move, the second three: j = 1, t = 0 then the whole value.
  RecordPlayedBookPosition(kBookClustersStart, 1, 1);
  RecordPlayedBookPosition(kBookClustersStart, 2, 3);
  UpdateBookLearning(-150);
  EXPECT_EQ(BookLearningEnabled, 0);
  ASSERT_EQ(ReadBookClusterAt(book, kBookClustersStart), 3);
  EXPECT_FLOAT_EQ(BookRecordBuffer[0].learn, 0.2f);   // (0 + 0.4) / 2
  EXPECT_FLOAT_EQ(BookRecordBuffer[1].learn, -1.5f);  // 0.00005 counts as nothing: replaced
  EXPECT_FLOAT_EQ(BookRecordBuffer[2].learn, 1.0f);
  // A second call in the same game does nothing.
  UpdateBookLearning(300);
  ASSERT_EQ(ReadBookClusterAt(book, kBookClustersStart), 3);
  EXPECT_FLOAT_EQ(BookRecordBuffer[1].learn, -1.5f);
  ClearBookLearning();
  ASSERT_EQ(ReadBookClusterAt(book, kBookClustersStart), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(BookRecordBuffer[i].learn, 0.0f);
  EXPECT_EQ(BookRecordBuffer[0].status, 0x80000005u);
  BookFile = saved;
  BookPositionCount = 0;
  BookLearningEnabled = 1;
  std::fclose(book);
}

TEST(BookCreation, AnnotationMasks) {
  struct Row {
    const char* text;
    int mask;
  } rows[] = {{"", 0}, {"?", 0x02}, {"??", 0x01}, {"!", 0x08}, {"!!", 0x10}, {"?!", 0x0A}, {"!?", 0x0A},
              {"!!!", 0x18}, {"???", 0x03}, {"=", 0x04}, {"?=", 0x06}, {"x", 0}};
  for (const Row& r : rows) EXPECT_EQ(PGNAnnotationMask(r.text), r.mask) << r.text;
  EXPECT_EQ(ClampPlayValue(200), 127);
  EXPECT_EQ(ClampPlayValue(127), 127);
  EXPECT_EQ(ClampPlayValue(-3), 0);
}

TEST(BookProbe, WidthOfZeroOrLessIsZero) {
  // Regression: a negative width gave a negative count of considered moves.
  struct Row {
    int candidates, width, good, expected;
  } rows[] = {{3, 5, 0, 3}, {3, 2, 0, 2}, {3, 0, 0, 0}, {3, -1, 0, 0}, {3, -7, 2, 2}, {3, 1, 2, 2}};
  for (const Row& r : rows) EXPECT_EQ(BookConsideredCount(r.candidates, r.width, r.good), r.expected);
}

TEST(BookProbe, ListsHoldEveryRootMove) {
  // The working lists hold every root move a position can have, 256.
  static_assert(kMaxBookMoves >= kMaxRootMoves);
  EXPECT_EQ(kMaxBookMoves, 256);
}

TEST(BookProbe, WeightedWalk) {
  const float start[2] = {30, 20};
  // Weights 30 and 20 themselves: x = r mod 50; below 30 the first.
  EXPECT_EQ(BookWeightedChoice(start, 2, false, 29), 0);
  EXPECT_EQ(BookWeightedChoice(start, 2, false, 30), 1);
  EXPECT_EQ(BookWeightedChoice(start, 2, false, 79), 0);
  const float plain[2] = {3, 2};  // squared: 9 and 4
  EXPECT_EQ(BookWeightedChoice(plain, 2, true, 8), 0);
  EXPECT_EQ(BookWeightedChoice(plain, 2, true, 9), 1);
  EXPECT_EQ(BookWeightedChoice(plain, 2, true, 12), 1);
  EXPECT_EQ(BookWeightedChoice(plain, 2, true, 13), 0);
  // r counts by its magnitude as a signed number.
  EXPECT_EQ(BookWeightedChoice(plain, 2, true, static_cast<std::uint32_t>(-9)), 1);
}

TEST(BookFormat, KeyRule) {
  const std::uint64_t parent = 0xABCD123456789ABCULL, child = 0x1111222233334444ULL;
  EXPECT_EQ(BookKey(parent, child, 1), 0xABCD222233334444ULL);
  EXPECT_EQ(BookKey(parent, child, 0), 0xABCDDDDDCCCCBBBBULL);
  EXPECT_EQ(BookSlot(0xABCD222233334444ULL), 0xABCD >> 1);
  unsigned char bytes[8];
  PutU64LE(bytes, 0x0102030405060708ULL);
  EXPECT_EQ(bytes[0], 0x08);
  EXPECT_EQ(ReadU64LE(bytes), 0x0102030405060708ULL);
  PutF32LE(bytes, -0.8f);
  EXPECT_EQ(ReadU32LE(bytes), 0xBF4CCCCDu);
}

TEST(BookMerge, TwoRunsTieOrderLowestRunFirst) {
  InTempDir temp;
  // info tells the records apart: run 1's are 1x, run 2's 2x.
  BookSortRecord run1[3] = {{5, 0, 11}, {9, 0, 12}, {9, 0, 13}};
  BookSortRecord run2[3] = {{9, 0, 21}, {0xFFFFFFFFFFFFFFFFULL, 0, 22}, {1, 0, 23}};
  ASSERT_TRUE(WriteSortedRun(run1, 3, 1));
  ASSERT_TRUE(WriteSortedRun(run2, 3, 2));
  std::vector<std::pair<std::uint64_t, int>> got;
  BookSortRecord r;
  NextMergedRecord(2, 1, &r);
  while (r.key || r.flags || r.info) {
    got.push_back({r.key, r.info});
    NextMergedRecord(2, 0, &r);
  }
  // Run 1's two records of key 9 may come in either order (the sort does not fix it), both before run 2's.
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0], (std::pair<std::uint64_t, int>{1, 23}));
  EXPECT_EQ(got[1], (std::pair<std::uint64_t, int>{5, 11}));
  EXPECT_EQ(got[2].first, 9u);
  EXPECT_LT(got[2].second, 20);
  EXPECT_LT(got[3].second, 20);
  EXPECT_EQ(got[4], (std::pair<std::uint64_t, int>{9, 21}));
  EXPECT_EQ(got[5], (std::pair<std::uint64_t, int>{0xFFFFFFFFFFFFFFFFULL, 22}));
}

class BookCreationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = testing::NewBlock();
    saved_root_ = SearchBlocks[0];
    SearchBlocks[0] = block_.get();
    saved_book_ = BookFile;
    BookFile = nullptr;
    ResetProgramSettings();
  }
  void TearDown() override {
    ReplaceMainBook(nullptr);
    BookFile = saved_book_;
    SearchBlocks[0] = saved_root_;
    ResetProgramSettings();
  }
  testing::BlockPtr block_;
  SearchBlock* saved_root_ = nullptr;
  std::FILE* saved_book_ = nullptr;
};

TEST_F(BookCreationTest, SeveralRunsMakeTheSameBook) {
  const std::string pgn = testing::SharedDataPath("pgn/twic0920.pgn");
  ASSERT_TRUE(std::ifstream(pgn).good()) << "missing " << pgn;
  InTempDir temp;
  Create(block_.get(), "one.bin", pgn, 30);
  ReplaceMainBook(nullptr);
  // 66,698 moves within 30 plies: 14 runs of up to 5,000.
  BookSortBufferRecords = 5000;
  Create(block_.get(), "many.bin", pgn, 30);
  ReplaceMainBook(nullptr);
  const std::string one = FileBytes("one.bin"), many = FileBytes("many.bin");
  EXPECT_GT(one.size(), static_cast<std::size_t>(kBookClustersStart + 4));
  EXPECT_TRUE(one == many);
  EXPECT_FALSE(std::ifstream("sort.1").good());  // the runs are removed
}

TEST_F(BookCreationTest, FailedCreationFreesAndCloses) {
  // Regression: when the book could not be created, the sort buffer stayed allocated (the leak checker of
  // the sanitizer build reports it) and the PGN file open.
  InTempDir temp;
  {
    std::ofstream out("g.pgn");
    out << "[Site \"x\"]\n\n1. e4 e5 *\n";
  }
  const int before = OpenDescriptors();
  Create(block_.get(), "no-such-dir/x.bin", "g.pgn", 10);
  EXPECT_EQ(BookFile, nullptr);
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace tolvak

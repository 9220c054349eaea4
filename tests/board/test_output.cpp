/*
 * Pins down the text the program shows: counts, times, scores, the routing of Print, the board
 * diagram and the debug printers, along with the clock's centisecond count. The formatters return
 * C strings, while Print and the printers write to a stream, so their tests capture standard
 * output or read a temporary file back. Print weighs its level against DisplayOptions for the
 * screen and writes to LogFile regardless. The fixture points LogFile at a fresh file and clears
 * it before closing that file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <string>
#include <thread>

#include "board/game_state.h"
#include "board/output.h"
#include "platform/clock.h"
#include "main/startup.h"

namespace tolvak {
namespace {

// A stream must be repositioned between writing and reading, and the rewind does that. c stays an
// int so that a 0xFF byte is not taken for EOF.
std::string ReadAll(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  int c;
  while ((c = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
  return text;
}

TEST(Formatters, CountsTimesAndElapsedTimes) {
  // Thousands are cut but millions are rounded: 1999 gives 1K, while 4294967295 gives 4295.0M.
  struct {
    std::uint32_t n;
    const char* text;
  } counts[] = {{0, "0"},       {999, "999"},       {1000, "1K"},          {1999, "1K"},
                {999999, "999K"}, {1000000, "1.0M"}, {2500001, "2.5M"}, {4294967295u, "4295.0M"}};
  for (auto& c : counts) EXPECT_STREQ(FormatCount(c.n), c.text) << c.n;

  // The input is in hundredths of a second. From 6000 on, the text changes to minutes and seconds:
  // 12500 is 125 s, hence 2:05. Minutes do not turn into hours, and the padded form is six wide
  // but grows for longer text.
  struct {
    std::uint32_t t;
    const char* padded;
    const char* plain;
  } times[] = {{0, "  0.00", "0.00"},      {150, "  1.50", "1.50"},     {5999, " 59.99", "59.99"},
               {6000, "  1:00", "1:00"},   {12500, "  2:05", "2:05"},   {360000, " 60:00", "60:00"},
               {4294967295u, "715827:52", "715827:52"}};
  for (auto& t : times) {
    EXPECT_STREQ(FormatTime(t.t), t.padded) << t.t;
    EXPECT_STREQ(FormatElapsedTime(t.t), t.plain) << t.t;
  }
}

TEST(Formatters, ScoresFromWhitesView) {
  // score is from the side to move, so wtm 0 flips the sign, and zero keeps its plus. 32467 is the
  // last plain score; above it the text gives a mate distance: (32768 - 32468) / 2 = 150 and
  // (32768 - 32764) / 2 = 2. Magnitude 32769 lies outside that range and prints as infinity.
  struct {
    int score, wtm;
    const char* text;
  } cases[] = {{35, 1, "+0.35"},       {35, 0, "-0.35"},       {0, 1, "+0.00"},      {0, 0, "+0.00"},
               {32467, 1, "+324.67"},  {32468, 1, "Mat150"},   {32766, 1, "Mate"},   {32766, 0, "-Mate"},
               {-32767, 1, "-Mate"},   {-32767, 0, "Mate"},    {32764, 1, "Mat02"},  {32764, 0, "-Mat02"},
               {-32765, 1, "-Mat01"},  {-32765, 0, "Mat01"},   {32769, 1, "+infnty"}, {-32769, 1, "-infnty"},
               {32769, 0, "-infnty"},  {-32769, 0, "+infnty"}, {32762, 1, "Mat03"}};
  for (auto& c : cases) EXPECT_STREQ(FormatScore(c.score, c.wtm), c.text) << c.score << " " << c.wtm;
}

TEST(Formatters, BuffersArePerThreadAndPerFormatter) {
  const char* a = FormatCount(5);
  const char* b = FormatTime(5);
  EXPECT_NE(a, b);
  std::string other;
  // The result is copied inside the thread, since a per-thread buffer is gone once the thread
  // ends.
  std::thread t([&] { other = FormatCount(2000); });
  t.join();
  EXPECT_STREQ(a, "5");
  EXPECT_EQ(other, "2K");
}

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = std::tmpfile();
    ASSERT_NE(log_, nullptr);
    LogFile = log_;
  }
  void TearDown() override {
    LogFile = nullptr;
    std::fclose(log_);
    ResetProgramSettings();
  }
  std::FILE* log_ = nullptr;
};

TEST_F(PrintTest, RoutingByDisplayOptionsAndAlwaysToTheLog) {
  // A line reaches the screen when level and options share a bit: 0xF40 & 0x82F is 0x800, so it
  // shows, while 0xF40 & 0x080 is 0. Level 4095 has all twelve low bits set and so matches each of
  // these options.
  struct {
    int options, level;
    bool shown;
  } cases[] = {{0xCFF, 0x080, true},  {0xF40, 0x080, false}, {0xF40, 4095, true}, {0xF40, 0x82F, true},
               {0x001, 0x080, false}, {0x001, 4095, true},   {0xCFF, 0x006, true}, {0xCF9, 0x006, false}};
  std::string expected_log;
  for (auto& c : cases) {
    DisplayOptions = c.options;
    testing::internal::CaptureStdout();
    Print(c.level, "level %d options %x\n", c.level, c.options);
    std::string out = testing::internal::GetCapturedStdout();
    char line[64];
    std::snprintf(line, sizeof line, "level %d options %x\n", c.level, c.options);
    EXPECT_EQ(out, c.shown ? line : "") << c.level << " " << c.options;
    expected_log += line;
  }
  EXPECT_EQ(ReadAll(log_), expected_log);
}

TEST_F(PrintTest, LogCopyHasTheSameArgumentsAsTheScreen) {
  // Both destinations format the full argument list; walking one va_list twice would garble the second.
  DisplayOptions = 0xCFF;
  std::string big(700, 'x');
  testing::internal::CaptureStdout();
  Print(128, "%s|%d|%s|%.2f|%lld|%s|%c\n", "alpha", 42, big.c_str(), 2.5, 1234567890123ll, "omega", 'z');
  std::string out = testing::internal::GetCapturedStdout();
  std::string expected = "alpha|42|" + big + "|2.50|1234567890123|omega|z\n";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(ReadAll(log_), expected);
}

// Regression: the centiseconds came from a 32-bit millisecond count, so the clock fell back to 0 after
// 49.7 days of uptime and every elapsed time across that moment was wrong.
TEST(Clock, CentisecondsKeepCountingPastTwoToTheThirtyTwoMilliseconds) {
  const std::uint64_t wrap = std::uint64_t{1} << 32;
  EXPECT_EQ(CentisecondsOf(12345), 1234u);
  EXPECT_EQ(CentisecondsOf(wrap - 10), 429496728u);
  EXPECT_EQ(CentisecondsOf(wrap), 429496729u);
  EXPECT_EQ(CentisecondsOf(wrap + 10), 429496730u);
  // 20 ms across the 32-bit edge is 2 centiseconds of elapsed time.
  EXPECT_EQ(CentisecondsOf(wrap + 10) - CentisecondsOf(wrap - 10), 2u);
  // The reading wraps only at 2^32 centiseconds, and differences stay right across it.
  const std::uint64_t far = std::uint64_t{10} << 32;
  // far is 2^32 centiseconds, so the two readings are 5 and 2^32 - 5 in 32 bits; the unsigned
  // subtraction still gives 10.
  EXPECT_EQ(CentisecondsOf(far + 50) - CentisecondsOf(far - 50), 10u);
  const std::uint32_t before = ReadClock();
  const std::uint32_t after = CentisecondsOf(TickMilliseconds());
  EXPECT_LE(after - before, 1u);
}

TEST(DisplayBoard, InitialPositionDiagram) {
  Position p{};
  // Piece kinds from file a to h; the sign gives the colour, positive for White. board is the only
  // field filled, so the diagram must need nothing else.
  const int back[8] = {4, 2, 3, 5, 6, 3, 2, 4};
  for (int f = 0; f < 8; ++f) {
    p.board[f] = static_cast<std::int8_t>(back[f]);
    p.board[8 + f] = 1;
    p.board[48 + f] = -1;
    p.board[56 + f] = static_cast<std::int8_t>(-back[f]);
  }
  std::FILE* f = std::tmpfile();
  DisplayBoard(f, p);
  std::string text = ReadAll(f);
  std::fclose(f);
  const std::string sep = "       +---+---+---+---+---+---+---+---+\n";
  std::string expected = "\n" + sep;
  expected += "    8  |<R>|<N>|<B>|<Q>|<K>|<B>|<N>|<R>|\n" + sep;
  expected += "    7  |<P>|<P>|<P>|<P>|<P>|<P>|<P>|<P>|\n" + sep;
  expected += "    6  |   | . |   | . |   | . |   | . |\n" + sep;
  expected += "    5  | . |   | . |   | . |   | . |   |\n" + sep;
  expected += "    4  |   | . |   | . |   | . |   | . |\n" + sep;
  expected += "    3  | . |   | . |   | . |   | . |   |\n" + sep;
  expected += "    2  |-P-|-P-|-P-|-P-|-P-|-P-|-P-|-P-|\n" + sep;
  expected += "    1  |-R-|-N-|-B-|-Q-|-K-|-B-|-N-|-R-|\n" + sep;
  expected += "         a   b   c   d   e   f   g   h\n\n";
  EXPECT_EQ(text, expected);
}

TEST(DebugPrinters, MoveFieldsAndBitboardPair) {
  DisplayOptions = 0x001;  // level 4095 shows anyway
  testing::internal::CaptureStdout();
  // The captured kind starts at bit 15 and the promotion kind at bit 18 of the move word.
  PrintMove("m", MoveWord(12, 28, 1, 0, 0) | (5u << 15) | (4u << 18));
  // Rows run from rank 8 down and files from h to a: square 56 (a8) lands at the right end of the
  // first row, square 7 (h1) at the left end of the last.
  PrintBitboardPair(SquareBit(7) | SquareBit(56), SquareBit(0));
  std::string out = testing::internal::GetCapturedStdout();
  ResetProgramSettings();
  std::string expected = "m  piece=1, from=12, to=28, captured=5, promote=4\n";
  expected += "- - - - - - - X     - - - - - - - - \n";
  for (int i = 0; i < 6; ++i) expected += "- - - - - - - -     - - - - - - - - \n";
  expected += "X - - - - - - -     - - - - - - - X \n";
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace tolvak

// The tablebase line: the mating line of generated tables against the solver's distance, the "!" and "#"
// marks, move numbers and wrapping, positions that show nothing, and the root left as it was (also after
// an en passant capture inside the line and when the repetition lists are nearly full).
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "egtb/catalogue.h"
#include "egtb/registration.h"
#include "egtb/tablebase_line.h"
#include "search/search_state.h"
#include "tests/egtb/tb_files_fixture.h"
#include "tests/egtb/tb_retrograde.h"
#include "main/startup.h"

namespace tolvak::tbtest {
namespace {

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Everything of the root block the display may touch.
struct RootSnapshot {
  Position pos;
  PositionState state0;
  std::int32_t rep_index[2];
  std::uint64_t rep_list[2][kRepListSize];
  explicit RootSnapshot(const SearchBlock* b) : pos(b->pos), state0(b->position_state[0]) {
    std::memcpy(rep_index, b->rep_index, sizeof rep_index);
    std::memcpy(rep_list, b->rep_list, sizeof rep_list);
  }
  void ExpectSame(const SearchBlock* b) const {
    EXPECT_EQ(std::memcmp(&pos, &b->pos, sizeof pos), 0) << "position changed";
    EXPECT_EQ(std::memcmp(&state0, &b->position_state[0], sizeof state0), 0) << "ply-0 state changed";
    EXPECT_EQ(std::memcmp(rep_index, b->rep_index, sizeof rep_index), 0) << "repetition counts changed";
    // The entries in use; those above the counts are scratch of every make.
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < rep_index[side] && i < kRepListSize; ++i)
        EXPECT_EQ(rep_list[side][i], b->rep_list[side][i]) << "repetition list " << side << " entry " << i;
  }
};

class TbLineTest : public TbFilesTest {
 protected:
  void SetUp() override {
    TbFilesTest::SetUp();
    ResetProgramSettings();
    dir_ = NewDir("tables");
    WriteAll(dir_, {"kqk", "krk", "kpk", "kbk", "knk"}, "plain");
  }
  void TearDown() override {
    ResetProgramSettings();
    TbFilesTest::TearDown();
  }
  // Replays the SAN words of a line (move numbers and "..." skipped) from the block's root on a copy;
  // returns the number of moves, or -1 at the first that does not read back as a legal move.
  int Replay(const std::string& text, int wtm, std::string* last_move) {
    testing::BlockPtr copy = testing::NewBlock();
    std::memcpy(static_cast<void*>(copy.get()), block_.get(), sizeof(SearchBlock));
    int moves = 0;
    for (std::string w : Words(text)) {
      if (w == "..." || w.back() == '.') continue;
      *last_move = w;
      std::vector<char> buffer(w.begin(), w.end());
      buffer.push_back('\0');
      Move m = SanToMove(copy.get(), buffer.data(), 0, wtm, 1, 0);
      if (!m) return -1;
      MakeGameMove(copy.get(), m, wtm);
      wtm ^= 1;
      ++moves;
    }
    return moves;
  }
  std::string dir_;
};

TEST_F(TbLineTest, KqkLineIsLegalEndsInMateAndHasTheSolversLength) {
  ASSERT_EQ(Enable(dir_), 3);
  DisplayOptions |= kDisplayMoveNumbers;
  MoveNumber = 1;
  int lines_with_bang = 0;
  for (const char* wk : {"a1", "h1", "e1"})
    for (const char* bk : {"d5", "e4", "b7"})
      for (const char* q : {"b2", "g2", "h8"}) {
        Place(Sq(wk), Sq(bk), {{Sq(q), kQueen}}, 1);
        const int v = Solver().Value(kQueen, Sq(wk), Sq(bk), Sq(q), 1);
        if (v == kSolverIllegal || v == 0) continue;
        const RootSnapshot before(block_.get());
        const std::string text = TablebaseLineText(block_.get(), 1);
        before.ExpectSame(block_.get());
        ASSERT_FALSE(text.empty());
        std::string last;
        const int plies = Replay(text, 1, &last);
        ASSERT_GT(plies, 0) << text;
        EXPECT_EQ(plies, 2 * (32767 - v) - 1) << text;  // a win in n moves: the mate is the 2n-1-th ply
        EXPECT_EQ(last.back(), '#') << text;
        EXPECT_EQ(text.find('#'), text.size() - 2) << text;  // "#" once, at the end, without "!"
        EXPECT_EQ(text.rfind("1.", 0), 0u) << text;
        lines_with_bang += text.find('!') != std::string::npos;
      }
  // A unique best move is marked (regression: the equality test after the assignment cleared every mark).
  EXPECT_GT(lines_with_bang, 0);
}

TEST_F(TbLineTest, MarksAndMoveNumbers) {
  ASSERT_EQ(Enable(dir_), 3);
  // Kb6 Qc1 against Ka8: Qc8# (and Qh1... no) - the one mate in 1 gets "#", never "!".
  Place(Sq("b6"), Sq("a8"), {{Sq("c1"), kQueen}}, 1);
  DisplayOptions |= kDisplayMoveNumbers;
  MoveNumber = 41;
  std::string text = TablebaseLineText(block_.get(), 1);
  EXPECT_EQ(text.substr(0, 4), "41. ") << text;
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.find('#'), std::string::npos);
  EXPECT_EQ(text.find('!'), std::string::npos) << text;
  EXPECT_EQ(Words(text).size(), 2u) << text;
  // Black to move starts with the number and " ...", and White's next move carries the next number.
  Place(Sq("c6"), Sq("a7"), {{Sq("c1"), kQueen}}, 0);
  MoveNumber = 7;
  text = TablebaseLineText(block_.get(), 0);
  ASSERT_GE(Words(text).size(), 4u) << text;
  EXPECT_EQ(text.rfind("7. ... K", 0), 0u) << text;
  EXPECT_NE(text.find(" 8. "), std::string::npos) << text;
  // Without move numbers only the moves.
  DisplayOptions &= ~kDisplayMoveNumbers;
  text = TablebaseLineText(block_.get(), 0);
  EXPECT_EQ(text[0], ' ') << text;
  EXPECT_EQ(text.find('.'), std::string::npos) << text;
}

TEST_F(TbLineTest, NothingForPositionsOutsideTheTablesOrWithWhiteCastling) {
  ASSERT_EQ(Enable(dir_), 3);
  Place(Sq("e1"), Sq("e8"), {{Sq("a1"), kRook}}, 1);
  EXPECT_FALSE(TablebaseLineText(block_.get(), 1).empty());
  block_->position_state[0].castle[kWhite] = 2;
  EXPECT_TRUE(TablebaseLineText(block_.get(), 1).empty());
  block_->position_state[0].castle[kWhite] = 0;
  Place(Sq("e1"), Sq("e8"), {{Sq("a1"), kRook}, {Sq("h1"), kRook}}, 1);  // krrk: no file
  EXPECT_TRUE(TablebaseLineText(block_.get(), 1).empty());
  TablebasesEnabled = 0;
  Place(Sq("e1"), Sq("e8"), {{Sq("a1"), kRook}}, 1);
  EXPECT_TRUE(TablebaseLineText(block_.get(), 1).empty());
}

TEST_F(TbLineTest, DrawnLineStopsAtTheFirstRepetitionAndBareKingsAreADraw) {
  ASSERT_EQ(Enable(dir_), 3);
  DisplayOptions &= ~kDisplayMoveNumbers;
  // The black king takes the lone queen; then the kings walk until a position repeats.
  Place(Sq("h1"), Sq("a8"), {{Sq("b7"), kQueen}}, 0);
  const RootSnapshot before(block_.get());
  const std::string text = TablebaseLineText(block_.get(), 0);
  before.ExpectSame(block_.get());
  const std::vector<std::string> words = Words(text);
  ASSERT_GE(words.size(), 5u) << text;
  EXPECT_EQ(words[0], "Kxb7") << text;
  EXPECT_LT(words.size(), 40u) << text;
}

TEST_F(TbLineTest, EnPassantCaptureInTheLineIsTakenBackWhole) {
  // kpkp (a draw in every entry of the file) where the only move with a value is the en passant capture
  // into kpk; the line goes on through kpk and kqk. Regression: the moves were taken back with the state
  // of the last ply, so the capture came back as an ordinary one and the board was wrong.
  const int id = RowByName("kpkp");
  WriteSparse(dir_ + "/kpkp.nbb", TablebaseDescriptors[id].entries[1], {});
  ASSERT_EQ(Enable(dir_), 4);
  Place(Sq("f4"), Sq("h8"), {{Sq("e5"), kPawn}, {Sq("d5"), -kPawn}}, 1, Sq("d6"));
  const RootSnapshot before(block_.get());
  const std::string text = TablebaseLineText(block_.get(), 1);
  before.ExpectSame(block_.get());
  const std::vector<std::string> words = Words(text);
  ASSERT_FALSE(words.empty());
  EXPECT_TRUE(words[0] == "1." ? words[1].rfind("exd6", 0) == 0 : words[0].rfind("exd6", 0) == 0) << text;
  EXPECT_NE(text.find('#'), std::string::npos) << text;
}

TEST_F(TbLineTest, StopsBeforeTheRepetitionListsAreFull) {
  // A game of 125 moves a side leaves room for a few plies only. Regression: the line pushed a key per
  // ply, past the lists' end (or, with the lists made to drop old entries, losing the game's history).
  ASSERT_EQ(Enable(dir_), 3);
  Place(Sq("a1"), Sq("d5"), {{Sq("b2"), kQueen}}, 1);
  for (int side = 0; side < 2; ++side) {
    block_->rep_index[side] = kRepListSize - 3;
    for (int i = 0; i < kRepListSize; ++i) block_->rep_list[side][i] = 0x1234567800000000ull + i + 1000 * side;
  }
  const RootSnapshot before(block_.get());
  DisplayOptions &= ~kDisplayMoveNumbers;
  const std::string text = TablebaseLineText(block_.get(), 1);
  before.ExpectSame(block_.get());
  const std::vector<std::string> words = Words(text);
  EXPECT_GE(words.size(), 4u) << text;
  EXPECT_LE(words.size(), 6u) << text;
  EXPECT_EQ(text.find('#'), std::string::npos) << text;  // the mate lies further away
}

TEST(TbLineWrap, BreaksAtTheFirstBlankFromColumn64) {
  std::string text;
  for (int i = 1; text.size() < 200; ++i) text += " " + std::to_string(i) + ". Qa1+ Kb2";
  const std::string wrapped = WrapTablebaseLine(text, 80);
  std::istringstream in(wrapped);
  std::string line, rejoined;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_GE(lines.size(), 3u);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_GE(lines[i].size(), 64u);
    EXPECT_LE(lines[i].size(), 79u);
    // The cut blank is the first one at column 64 or later.
    EXPECT_EQ(text.find(' ', rejoined.size() + 64), rejoined.size() + lines[i].size());
    rejoined += lines[i] + " ";
  }
  rejoined += lines.back();
  EXPECT_EQ(rejoined, text);
  EXPECT_EQ(WrapTablebaseLine("short", 80), "short\n");
  // No blank after column 64: the rest is one line, nothing read past the end.
  EXPECT_EQ(WrapTablebaseLine(std::string(10, 'x') + " " + std::string(90, 'y'), 40),
            std::string(10, 'x') + " " + std::string(90, 'y') + "\n");
}

}  // namespace
}  // namespace tolvak::tbtest

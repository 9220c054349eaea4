/*
 * Checks the translation between packed moves and chess text in both directions, against an
 * outside library's answers and against hand-made tables. A FEN goes through the real position
 * reader into a private search block, the generators list the moves there, MoveToSan turns a move
 * into text, and SanToMove must turn that text back into the same move. SearchBlocks[0],
 * WhiteToMove and LongOutput are globals, so the fixture puts its own block in before a test and
 * the old pointer back after it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/setup.h"
#include "board_test_support.h"
#include "main/startup.h"

namespace tolvak {
namespace {

class NotationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = testing::NewBlock();
    saved_root_ = SearchBlocks[0];
    SearchBlocks[0] = block_.get();
    ResetProgramSettings();
  }
  void TearDown() override {
    // Restored while block_ is still alive: the members die after TearDown, and the global must
    // not be left pointing at a freed block.
    SearchBlocks[0] = saved_root_;
    ResetProgramSettings();
  }

  // Sets the position up through the real FEN reader; returns the side to move.
  int Load(const std::string& fen) {
    std::istringstream in(fen);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<const char*> fields;
    // The pointers are taken only once words is complete. A push_back can move the strings, and a
    // short string keeps its characters inside itself, so a pointer taken earlier could dangle.
    for (const auto& w : words) fields.push_back(w.c_str());
    SetPositionFromFEN(block_.get(), static_cast<int>(fields.size()), fields.data(), 0);
    return WhiteToMove;
  }

  // Captures fill list from the front, and the returned end is where the quiet moves continue, so
  // one array holds both. The generators also give moves that leave the mover's king attacked;
  // MoveIsLegal drops them.
  std::vector<Move> LegalMoves(int wtm) {
    Move list[kMaxMovesPerPosition];
    Move* end = GenerateCaptures(block_.get(), 0, wtm, list);
    end = GenerateNonCaptures(block_.get(), 0, wtm, end);
    std::vector<Move> legal;
    for (Move* m = list; m < end; ++m)
      if (MoveIsLegal(block_.get(), 0, wtm, *m)) legal.push_back(*m);
    return legal;
  }

  Move Find(int wtm, const std::string& coordinate) {
    for (Move m : LegalMoves(wtm))
      if (testing::MoveText(m) == coordinate) return m;
    ADD_FAILURE() << coordinate << " is not legal here";
    return 0;
  }

  testing::BlockPtr block_;
  SearchBlock* saved_root_ = nullptr;
};

// Every legal move of the fixture's positions gets the text the outside library gives it, and reading
// that text back gives the same move.
TEST_F(NotationTest, SanMatchesTheOracleAndReadsBack) {
  std::ifstream in(std::string(TOLVAK_TEST_DATA) + "/san_oracle.txt");
  ASSERT_TRUE(in) << "missing tests/data/san_oracle.txt";
  int positions = 0, moves = 0;
  for (std::string line; std::getline(in, line);) {
    auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos);
    std::string fen = line.substr(0, tab);
    // A fixture line is a FEN, a tab, then items such as e2e4:e4. The first colon splits an item
    // into the coordinate key and the expected text.
    std::map<std::string, std::string> expected;
    std::istringstream items(line.substr(tab + 1));
    for (std::string item; items >> item;) {
      auto colon = item.find(':');
      expected[item.substr(0, colon)] = item.substr(colon + 1);
    }
    SCOPED_TRACE(fen);
    int wtm = Load(fen);
    std::vector<Move> legal = LegalMoves(wtm);
    // The loop below visits only our own moves, so a move the generator lacks would go unnoticed
    // without this count. It has to come first, because expected[coordinate] inserts an empty
    // entry for an unknown move.
    EXPECT_EQ(legal.size(), expected.size());
    for (Move m : legal) {
      std::string coordinate = testing::MoveText(m);
      std::string san = MoveToSan(block_.get(), m, 0, wtm);
      EXPECT_EQ(san, expected[coordinate]) << coordinate;
      // SanToMove takes a writable buffer and may shorten it, so it works on a copy. Its last two
      // arguments ask for silence and switch pondering off.
      char text[16];
      std::strcpy(text, san.c_str());
      EXPECT_EQ(SanToMove(block_.get(), text, 0, wtm, 1, 0), m) << san;
      ++moves;
    }
    ++positions;
  }
  // Floors on the work done: an empty or cut-off fixture would otherwise pass with nothing
  // compared.
  EXPECT_GE(positions, 300);
  EXPECT_GE(moves, 8000);
}

struct ReadCase {
  const char* fen;
  const char* text;
  const char* move;     // coordinate text of the result, "" for 0
  const char* message;  // what the reader printed
  const char* cut;      // the caller's text afterwards
};

constexpr const char* kInitial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char* kCastles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
constexpr const char* kBishopOrPawn = "4k3/8/8/8/8/2p5/1P6/4KB2 w - -";
constexpr const char* kPromotion = "8/4P3/8/8/8/8/k7/4K3 w - -";
constexpr const char* kTwoKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - -";
constexpr const char* kEnPassant = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6";

// Some outcomes are easy to break. A trailing "!?" is cut from the caller's text while "#" and "+"
// stay; a false "+" refuses the move but a false "#" does not. "Nc" is enough because b1c3 is the
// one knight move to the c-file, and "?" is cut to nothing and gives 0 without a message.
const ReadCase kReadCases[] = {
    {kCastles, "0-0", "e1g1", "", "0-0"},
    {kCastles, "o-o", "e1g1", "", "o-o"},
    {kCastles, "O-O+", "e1g1", "", "O-O+"},  // castling carries no check requirement
    {kCastles, "O-O-O", "e1c1", "", "O-O-O"},
    {kCastles, "e1g1", "e1g1", "", "e1g1"},
    {kBishopOrPawn, "bb5", "f1b5", "", "bb5"},
    {kBishopOrPawn, "bxc3", "b2c3", "", "bxc3"},
    {kPromotion, "e8q", "e7e8q", "", "e8q"},
    {kPromotion, "e8=Q", "e7e8q", "", "e8=Q"},
    {kPromotion, "e7e8q", "e7e8q", "", "e7e8q"},
    {kPromotion, "e7e8=N", "e7e8n", "", "e7e8=N"},
    {kPromotion, "e8", "", "Illegal move (ambiguous): e8\n", "e8"},
    {kPromotion, "e7e8", "", "Illegal move: e7e8\n", "e7e8"},
    {kInitial, "Nf3!?", "g1f3", "", "Nf3"},
    {kInitial, "Nf3#", "g1f3", "", "Nf3#"},
    {kInitial, "Nf3+", "", "Illegal move: Nf3+\n", "Nf3+"},
    {kInitial, "Nz9", "", "Illegal move (unrecognizable): Nz9\n", "Nz9"},
    {kInitial, "e5", "", "Illegal move: e5\n", "e5"},
    // A last piece letter is read as a promotion before anything else, so "N" alone names no move.
    {kInitial, "N", "", "Illegal move: N\n", "N"},
    {kInitial, "Nc", "b1c3", "", "Nc"},
    {kInitial, "?", "", "", ""},
    {kTwoKnights, "Nd2", "", "Illegal move (ambiguous): Nd2\n", "Nd2"},
    {kTwoKnights, "Nbd2", "b1d2", "", "Nbd2"},
    {kTwoKnights, "N1d2", "b1d2", "", "N1d2"},
    {kEnPassant, "ef", "e5f6", "", "ef"},
    {kEnPassant, "exf6", "e5f6", "", "exf6"},
    {kEnPassant, "e5f6", "e5f6", "", "e5f6"},
};

TEST_F(NotationTest, ReaderTable) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(std::string(c.fen) + " / " + c.text);
    int wtm = Load(c.fen);
    char text[32];
    std::strcpy(text, c.text);
    ::testing::internal::CaptureStdout();
    Move m = SanToMove(block_.get(), text, 0, wtm, 0, 0);
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(m ? testing::MoveText(m) : "", c.move);
    EXPECT_EQ(printed, c.message);
    EXPECT_STREQ(text, c.cut);
    // The first call may have cut the text, so the second reader gets a fresh copy. For refused
    // text it must answer as Piece(0) does.
    std::strcpy(text, c.text);
    EXPECT_EQ(SanToMovePiece(block_.get(), text, 0, wtm), Piece(m));
  }
}

TEST_F(NotationTest, SilentReaderPrintsNothing) {
  int wtm = Load(kPromotion);
  char text[] = "e8";
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(SanToMove(block_.get(), text, 0, wtm, 1, 0), 0u);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// While pondering, the position is already one move further: the opponent's moves come from the list.
TEST_F(NotationTest, PonderListIsMatchedWithoutTheBoard) {
  Load(kInitial);
  // Both moves are taken from the initial position before two bare kings replace it. Neither move
  // exists on the new board, so a match can only come from PonderMoveList.
  Move nf3 = Find(1, "g1f3"), e4 = Find(1, "e2e4");
  Load("4k3/8/8/8/8/8/8/4K3 b - -");
  PonderMoveList[0] = 0;
  PonderMoveList[1] = nf3;
  PonderMoveList[2] = e4;
  PonderMoveCount = 3;
  char text[] = "Nf3";
  EXPECT_EQ(SanToMove(block_.get(), text, 0, 1, 1, 1), nf3);
  char coordinate[] = "e2e4";
  EXPECT_EQ(SanToMove(block_.get(), coordinate, 0, 1, 1, 1), e4);
  char other[] = "Nc3";
  EXPECT_EQ(SanToMove(block_.get(), other, 0, 1, 1, 1), 0u);
}

struct WriteCase {
  const char* fen;
  const char* move;
  const char* short_text;
  const char* long_text;
};

// The long form adds the from-square, except for castling. The short form adds only what is
// needed: "R5a3" takes the rank because both rooks stand on the a-file, while "Qa1b2" takes file
// and rank, since the a3 queen shares the file and the c1 queen the rank.
const WriteCase kWriteCases[] = {
    {kInitial, "g1f3", "Nf3", "Ng1f3"},
    {kInitial, "e2e4", "e4", "e2e4"},
    {"4k3/8/8/8/8/5p2/8/4K1N1 w - -", "g1f3", "Nxf3", "Ng1xf3"},
    {kEnPassant, "e5f6", "exf6", "e5xf6"},
    {kCastles, "e1g1", "O-O", "O-O"},
    {kCastles, "e1c1", "O-O-O", "O-O-O"},
    {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", "O-O+", "O-O+"},
    {"6k1/5ppp/8/8/8/8/8/R3K3 w Q -", "a1a8", "Ra8#", "Ra1a8#"},
    {"3k4/1P6/8/8/8/8/8/4K3 w - -", "b7b8q", "b8=Q+", "b7b8=Q+"},
    {"2r1k3/1P6/8/8/8/8/8/4K3 w - -", "b7c8n", "bxc8=N", "b7xc8=N"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a5a3", "R5a3", "Ra5a3"},
    // The f3 knight is pinned, so the b1 knight alone reaches d2 and needs no file.
    {"4k3/8/8/8/4b3/5N2/6K1/1N6 w - -", "b1d2", "Nd2", "Nb1d2"},
    {"8/8/8/7k/8/Q7/8/Q1Q1K3 w - -", "a1b2", "Qa1b2", "Qa1b2"},
    // A checking push: its long form is coordinate text followed by the check mark.
    {"4q3/3k4/8/4P3/8/8/8/4K3 w - -", "e5e6", "e6+", "e5e6+"},
    {"4k3/8/8/8/8/3p4/8/3K4 b - -", "d3d2", "d2", "d3d2"},
    {"8/8/8/8/8/4p3/8/3K1k2 b - -", "e3e2", "e2+", "e3e2+"},
};

TEST_F(NotationTest, WriterLongAndShortForms) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(std::string(c.fen) + " / " + c.move);
    int wtm = Load(c.fen);
    Move m = Find(wtm, c.move);
    LongOutput = 0;
    EXPECT_STREQ(MoveToSan(block_.get(), m, 0, wtm), c.short_text);
    LongOutput = 1;
    EXPECT_STREQ(MoveToSan(block_.get(), m, 0, wtm), c.long_text);
    // Whatever the program writes (game-history slots, saved games) it must read back.
    for (const char* written : {c.short_text, c.long_text}) {
      char text[16];
      std::snprintf(text, sizeof text, "%s", written);
      // LongOutput is still 1 here, so the short form has to be readable under the long setting
      // too.
      EXPECT_EQ(SanToMove(block_.get(), text, 0, wtm, 1, 0), m) << written;
    }
  }
  EXPECT_STREQ(MoveToSan(block_.get(), 0, 0, 1), "null");
}

}  // namespace
}  // namespace tolvak

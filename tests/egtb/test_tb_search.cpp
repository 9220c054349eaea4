// The search with generated three-man tables on the path: the root value is the table's, the probes are
// counted, and both sides searching play a won position to mate in exactly the table's number of moves.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/setup.h"
#include "egtb/probe.h"
#include "search/search_state.h"
#include "tests/egtb/tb_files_fixture.h"
#include "tests/egtb/tb_retrograde.h"
#include "tests/search/search_test_support.h"
#include "main/startup.h"

namespace tolvak::tbtest {
namespace {

// Plain tables are written and registered before each test, so the searches can probe them, and
// the expected numbers come from the solver. Fen builds the text from which a SearchPosition is
// set up. One test compares a single depth-4 search with the solver; the other plays a whole game,
// handing only the position text from one ply to the next. Tables must be registered before the
// first search, and the settings are reset before the base fixture is torn down.
class TbSearchTest : public TbFilesTest {
 protected:
  void SetUp() override {
    TbFilesTest::SetUp();
    const std::string dir = NewDir("tables");
    WriteAll(dir, {"kqk", "krk", "kpk", "kbk", "knk"}, "plain");
    ASSERT_EQ(Enable(dir), 3);
    TablebasePieceLimit = 3;
  }
  void TearDown() override {
    ResetProgramSettings();
    TbFilesTest::TearDown();
  }
};

// Goes from rank 8 down to rank 1 and writes each run of empty squares as one digit, before the
// next man or at the end of the rank. White Ka1 and Qd1 against Ke5 with White to move gives
// "8/8/8/4k3/8/8/8/K2Q4 w - -".
std::string Fen(const char* white_king, const char* black_king, char man, const char* square, bool wtm) {
  char board[64] = {};
  board[Sq(white_king)] = 'K';
  board[Sq(black_king)] = 'k';
  board[Sq(square)] = man;
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char c = board[rank * 8 + file];
      if (!c) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (rank) fen += '/';
  }
  return fen + (wtm ? " w - -" : " b - -");
}

TEST_F(TbSearchTest, RootValueIsTheTablesAndProbesAreCounted) {
  struct Case {
    const char *wk, *bk;
    char man;
    const char* square;
    int kind;
  };
  for (const Case& c : {Case{"a1", "e5", 'Q', "d1", 5}, Case{"c3", "e6", 'R', "h1", 4}, Case{"d5", "d8", 'P', "e5", 1}}) {
    testing::SearchPosition position(Fen(c.wk, c.bk, c.man, c.square, true));
    const testing::SearchRun run = position.Search(4);
    const int v = Solver().Value(c.kind, Sq(c.wk), Sq(c.bk), Sq(c.square), 1);
    ASSERT_NE(v, kSolverIllegal);
    EXPECT_EQ(run.value, TbValueToScore(v, DrawScore[1])) << c.man << c.square;
    EXPECT_GT(position.block()->counters.egtb_probes_successful, 0u);
    EXPECT_GE(position.block()->counters.egtb_probes, position.block()->counters.egtb_probes_successful);
  }
}

TEST_F(TbSearchTest, BothSidesSearchingMateInTheTablesNumberOfMoves) {
  struct Case {
    const char *wk, *bk;
    char man;
    const char* square;
    int kind;
  };
  for (const Case& c : {Case{"a1", "e5", 'Q', "d1", 5}, Case{"c3", "e6", 'R', "h1", 4}}) {
    const int v = Solver().Value(c.kind, Sq(c.wk), Sq(c.bk), Sq(c.square), 1);
    ASSERT_GT(v, 0);
    // A mate in one is 32766, so the distance is 32767 - v.
    const int moves_to_mate = 32767 - v;
    std::string fen = Fen(c.wk, c.bk, c.man, c.square, true);
    int wtm = 1, plies = 0;
    // The few spare plies let a game that misses the mate stop and fail the checks below instead
    // of running on.
    for (; plies < 2 * moves_to_mate + 4; ++plies) {
      testing::SearchPosition position(fen);
      if (MateOrStalemate(wtm)) break;
      const testing::SearchRun run = position.Search(4);
      ASSERT_FALSE(run.pv.empty()) << fen;
      const Move move = CoordinateToMove(position.block(), run.pv[0].c_str(), 0, wtm, 1, 0);
      ASSERT_NE(move, 0u) << fen << " " << run.pv[0];
      MakeGameMove(position.block(), move, wtm);
      wtm ^= 1;
      char fields[256];
      PositionFields(position.block(), wtm, fields, sizeof fields);
      fen = fields;
    }
    // The loop's position ended with its scope, and MateOrStalemate is given only the side, so the
    // last position is set up again.
    testing::SearchPosition final_position(fen);
    EXPECT_EQ(MateOrStalemate(wtm), 2) << fen;
    // The winner moves first and last: a mate in 3 takes 3 White moves and 2 Black ones, 5 plies.
    EXPECT_EQ(plies, 2 * moves_to_mate - 1) << c.man << c.square;
  }
}

}  // namespace
}  // namespace tolvak::tbtest

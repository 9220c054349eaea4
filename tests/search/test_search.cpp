// The search through its driver: mates at their exact distances (an outside engine confirms the first
// move), draws by stalemate and repetition, the root list against the legal-move oracle, the depth, node
// and single-move limits, determinism, legal principal variations, and the root cases that once went wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "search/search.h"
#include "search/transref.h"
#include "search_test_support.h"

namespace tolvak {
namespace {

using testing::FirstIllegalMove;
using testing::SearchPosition;
using testing::SearchRun;

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

using testing::LoadMates;
using testing::MateCase;

// Reductions and futility pruning can hide the shortest mate at the depth it needs; with both off the
// search must find every mate of the table at its exact distance, with a first move the oracle confirms.
TEST(SearchMates, ExactScoreAndAConfirmedFirstMoveWithoutReductions) {
  auto cases = LoadMates();
  ASSERT_GE(cases.size(), 15u) << "tests/data/oracle_mates.txt is missing (tools/oracle/mate_fixture.py)";
  for (const MateCase& c : cases) {
    SearchPosition pos(c.fen);
    LmrMinReduction = LmrMaxReduction = 0;
    PruneDepth = 0;
    const int n = c.distance > 0 ? c.distance : -c.distance;
    SearchRun run = pos.Search(2 * n + 3);
    LmrMinReduction = 1;
    LmrMaxReduction = 2;
    PruneDepth = 5;
    const int expected = c.distance > 0 ? MATE - 2 * n : 2 * n + 1 - MATE;
    EXPECT_EQ(run.value, expected) << c.fen << " #" << c.distance;
    ASSERT_FALSE(run.pv.empty()) << c.fen;
    EXPECT_TRUE(c.first_moves.count(run.pv[0])) << c.fen << " played " << run.pv[0];
    EXPECT_EQ(FirstIllegalMove(pos.block(), pos.wtm(), run.pv), -1) << c.fen;
  }
}

// With the default weights a mate may be found later or longer, never shorter than the shortest one.
TEST(SearchMates, NeverShorterThanTheShortestMate) {
  auto cases = LoadMates();
  ASSERT_GE(cases.size(), 15u) << "tests/data/oracle_mates.txt is missing (tools/oracle/mate_fixture.py)";
  int exact = 0;
  for (const MateCase& c : cases) {
    SearchPosition pos(c.fen);
    const int n = c.distance > 0 ? c.distance : -c.distance;
    SearchRun run = pos.Search(2 * n + 3);
    ASSERT_FALSE(run.pv.empty()) << c.fen;
    EXPECT_EQ(FirstIllegalMove(pos.block(), pos.wtm(), run.pv), -1) << c.fen;
    if (c.distance > 0) {
      ASSERT_GT(run.value, kMateBound) << c.fen;
      EXPECT_LE(run.value, MATE - 2 * n) << c.fen;
      exact += run.value == MATE - 2 * n;
    } else {
      EXPECT_GE(run.value, 2 * n + 1 - MATE) << c.fen;
      exact += run.value == 2 * n + 1 - MATE;
    }
    if (n == 1) {
      EXPECT_EQ(run.value, c.distance > 0 ? kMateByRootMove : 3 - MATE) << c.fen;
    }
  }
  EXPECT_GE(exact, static_cast<int>(cases.size()) * 2 / 3);
}

TEST(SearchDraws, RootWithoutMovesAndAStalemateAvoided) {
  struct Case {
    const char* fen;
    int value;  // kMatedAtRoot or the draw score of the side to move
  } cases[] = {
      {"7k/5K2/6Q1/8/8/8/8/8 b - -", 1},              // stalemated
      {"6Qk/5K2/8/8/8/8/8/8 b - -", kMatedAtRoot},    // checkmated
  };
  for (const Case& c : cases) {
    SearchPosition pos(c.fen);
    SearchOnlyMove = MoveWord(1, 2, kKing);  // any word: the no-moves return clears it too
    SearchRun run = pos.Search(3, 0, false);
    EXPECT_EQ(run.value, c.value) << c.fen;
    EXPECT_EQ(run.nodes, 1u);
    EXPECT_NE(run.output.find("                                    (no moves)\n"), std::string::npos);
    EXPECT_EQ(SearchOnlyMove, 0u) << "the one-move setting outlived the search";
  }
  // Qg6 would stalemate; the queen mates instead.
  SearchPosition pos("7k/5K2/8/6Q1/8/8/8/8 w - -");
  SearchRun run = pos.Search(4);
  EXPECT_EQ(run.value, kMateByRootMove);
  ASSERT_FALSE(run.pv.empty());
  EXPECT_NE(run.pv[0], "g5g6");
}

TEST(SearchDraws, RootWithoutMovesLeavesNoStaleLine) {
  // The caller reads the move from pv[0]; a line left there by an earlier search was played as if found.
  SearchPosition pos("6Qk/5K2/8/8/8/8/8/8 b - -");
  PrincipalVariation& stale = pos.block()->pv[0];
  stale.pathl = 2;
  stale.pathd = 5;
  stale.path[1] = MoveWord(63, 62, kKing);
  SearchRun run = pos.Search(3, 0, false);
  EXPECT_EQ(run.value, kMatedAtRoot);
  EXPECT_EQ(pos.block()->pv[0].pathl, 0);
  EXPECT_TRUE(run.pv.empty());
}

TEST(SearchDraws, RepetitionSavesTheLostSide) {
  // Black is a queen and a rook up; the knight and king went f3-g5, g8-h8, g5-f3, h8-g8 in the game,
  // so Ng5 brings back a position that occurred before: the search counts it as a draw.
  SearchPosition pos("qr4k1/5ppp/8/8/8/5N2/5PPP/6K1 w - -");
  SearchBlock* b = pos.block();
  int side = 1;
  for (const char* text : {"f3g5", "g8h8", "g5f3", "h8g8"}) {
    b->position_state[1] = b->position_state[0];
    Move m = CoordinateToMove(b, text, 0, side, 1, 0);
    ASSERT_NE(m, 0u) << text;
    MakeGameMove(b, m, side);
    side ^= 1;
  }
  b->position_state[1] = b->position_state[0];
  SearchRun run = pos.Search(4, 0, true);
  EXPECT_EQ(run.value, AbsoluteDrawScore);
  ASSERT_FALSE(run.pv.empty());
  EXPECT_EQ(run.pv[0], "f3g5");
}

TEST(SearchRoot, RootListIsTheLegalMoves) {
  std::ifstream in(std::string(TOLVAK_TEST_DATA) + "/oracle_legal_moves.txt");
  ASSERT_TRUE(in) << "tests/data/oracle_legal_moves.txt is missing";
  int checked = 0;
  for (std::string line; std::getline(in, line) && checked < 300;) {
    auto bar = line.find('|');
    auto expected = Words(line.substr(bar + 1));
    std::sort(expected.begin(), expected.end());
    SearchPosition pos(line.substr(0, bar));
    pos.block()->position_state[1] = pos.block()->position_state[0];
    testing::StdoutOf([&] { BuildRootMoveList(pos.wtm()); });
    std::vector<std::string> got;
    for (int i = 0; i < RootMoveCount; ++i) got.push_back(testing::MoveText(RootMoves[i].move));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << line;
    ++checked;
  }
  EXPECT_EQ(checked, 300);
}

TEST(SearchRoot, EasyMoveWithASingleMoveHasNoSecondToCompare) {
  // A list with close first and second scores is built first, so a stale second score is at hand.
  {
    SearchPosition start("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    start.block()->position_state[1] = start.block()->position_state[0];
    BuildRootMoveList(1);
    ASSERT_GT(RootMoveCount, 1);
  }
  SearchPosition pos("8/8/8/8/8/1k6/r7/K7 w - -");  // Kb1 only, a rook down
  pos.block()->position_state[1] = pos.block()->position_state[0];
  BuildRootMoveList(1);
  ASSERT_EQ(RootMoveCount, 1);
  EXPECT_EQ(EasyMove, 1);
}

TEST(SearchLimits, DepthLimitEndsAfterThatIteration) {
  for (int depth = 1; depth <= 6; ++depth) {
    SearchPosition pos("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
    SearchRun run = pos.Search(depth);
    EXPECT_EQ(IterationDepth, depth);
    EXPECT_EQ(pos.block()->pv[0].pathd, depth);
    EXPECT_EQ(FirstIllegalMove(pos.block(), pos.wtm(), run.pv), -1);
  }
}

TEST(SearchLimits, NodeLimitBoundsTheSearch) {
  for (std::int64_t limit : {20000, 60000}) {
    SearchPosition pos("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
    SearchRun run = pos.Search(0, limit);
    EXPECT_GE(run.nodes, static_cast<std::uint64_t>(limit));
    EXPECT_LE(run.nodes, static_cast<std::uint64_t>(limit) * 3);
    EXPECT_FALSE(run.pv.empty());
  }
}

TEST(SearchLimits, NodeLimitBelowTheRootListStillGivesAMove) {
  // Building the root list alone spends more than these few nodes.
  SearchPosition pos("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
  SearchRun run = pos.Search(0, 5);
  ASSERT_FALSE(run.pv.empty()) << "the search stopped before any root move";
  EXPECT_EQ(FirstIllegalMove(pos.block(), pos.wtm(), run.pv), -1);
}

TEST(SearchLimits, SingleLegalMoveStopsWhenIterationFiveBegins) {
  SearchPosition pos("8/8/8/8/8/1k6/r7/K7 w - -");
  SearchRun run = pos.Search(0);
  EXPECT_EQ(IterationDepth, 5);
  ASSERT_FALSE(run.pv.empty());
  EXPECT_EQ(run.pv[0], "a1b1");
}

TEST(SearchLimits, OnlyMoveNotInTheListLeavesTheRootIntact) {
  SearchPosition pos("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
  const Position before = pos.block()->pos;
  // A stale move at ply 1, as an earlier search leaves it; the only move is one of Black's.
  pos.block()->curmv[1] = MoveWord(12, 28, kPawn);
  testing::UseAsSearchRoot(pos.block());
  SearchOnlyMove = MoveWord(52, 36, kPawn);
  SearchDepthLimit = 2;
  testing::StdoutOf([&] { IterativeDeepening(pos.wtm(), 1, 0); });
  EXPECT_EQ(pos.block()->pv[0].pathl, 0);
  const Position& after = pos.block()->pos;
  EXPECT_EQ(after.hash_key, before.hash_key) << "the root position was changed";
  EXPECT_EQ(after.pawn_hash_key, before.pawn_hash_key);
  EXPECT_EQ(std::memcmp(after.board, before.board, sizeof before.board), 0);
  EXPECT_EQ(std::memcmp(after.piece_boards, before.piece_boards, sizeof before.piece_boards), 0);
  EXPECT_EQ(SearchOnlyMove, 0u);
}

TEST(SearchDeterminism, SameSearchTwiceFromAClearedTable) {
  for (const char* fen : {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
                          "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -"}) {
    SearchPosition pos(fen);
    SearchRun a = pos.Search(6);
    SearchRun b = pos.Search(6);
    EXPECT_EQ(a.nodes, b.nodes) << fen;
    EXPECT_EQ(a.pv, b.pv) << fen;
    EXPECT_EQ(a.value, b.value) << fen;
  }
}

TEST(SearchOutput, HeaderAndStatisticsLines) {
  SearchPosition pos("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
  SearchRun run = pos.Search(4);
  const std::regex lines(
      "              depth   time  score   variation \\(1\\)\n"
      "(.|\n)*"
      "               4->  [ 0-9.:]{6} [ -]{1,3}[0-9]+\\.[0-9]{2}   1\\. .*\n"
      "              time=[0-9.:]+  mat=0  n=[0-9]+  fh=[0-9]+%  nps=[0-9.]+[KM]?\n"
      "              extensions=[0-9.KM]+ qchecks=[0-9.KM]+ reduced=[0-9.KM]+ pruned=[0-9.KM]+\n"
      "              predicted=0  evals=[0-9.KM]+  50move=0  EGTBprobes=0  hits=0\n"
      "              SMP->  splits=0  aborts=0  data=0/65536  elap=[0-9.:]+\n");
  EXPECT_TRUE(std::regex_search(run.output, lines)) << run.output;
  EXPECT_NE(run.output.find("  n=" + std::to_string(run.nodes) + "  "), std::string::npos);
}

TEST(SearchDriver, StartsBeyondTheLastIterationOrPrintsOnlyTheLastLine) {
  // A previous line from iteration 60 leaves no iteration to run: the last value comes back.
  SearchPosition pos("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
  testing::UseAsSearchRoot(pos.block());
  LastPV.pathd = 60;
  LastRootValue = 123;
  int value = 0;
  testing::StdoutOf([&] { value = IterativeDeepening(pos.wtm(), 1, 0); });
  EXPECT_EQ(value, 123);
  EXPECT_EQ(IterationDepth, 61);
  LastPV = PrincipalVariation{};
  // Below the noise level exactly one line is printed, the last completed iteration's, at the end.
  SearchRun run = pos.Search(4);
  const std::regex line("\n {15}[ 0-9][0-9](->|   ) ");
  const auto count = std::distance(std::sregex_iterator(run.output.begin(), run.output.end(), line),
                                   std::sregex_iterator());
  EXPECT_EQ(count, 1) << run.output;
  EXPECT_NE(run.output.find("\n                4->"), std::string::npos) << run.output;
}

TEST(SearchCounters, CountsPast32Bits) {
  EXPECT_STREQ(FormatCount(5000000000ull), "5000.0M");
  SearchCounters c{};
  c.fail_high = 3000000000ull;
  c.fail_high_first = 2900000000ull;
  // The percentage's product passes 2^32 on the way.
  EXPECT_EQ(100 * c.fail_high_first / c.fail_high, 96u);
}

// Every principal-variation line printed during a search replays legally from the root.
TEST(SearchOutput, PrintedLinesAreLegal) {
  for (const char* fen : {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
                          "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -"}) {
    SearchPosition pos(fen);
    testing::UseAsSearchRoot(pos.block());
    NoiseLevel = 0;
    SearchDepthLimit = 6;
    std::string out = testing::StdoutOf([&] { IterativeDeepening(pos.wtm(), 1, 0); });
    // Progress lines end in a carriage return; the next line overwrites them.
    std::replace(out.begin(), out.end(), '\r', '\n');
    std::istringstream lines(out);
    int replayed = 0;
    for (std::string line; std::getline(lines, line);) {
      // "%2i-> " (a completed iteration) or "%2i   " (a new best move or a fail high) after 15 blanks.
      const bool pv_line = line.size() > 20 && line.compare(0, 15, std::string(15, ' ')) == 0 &&
                           std::isdigit(static_cast<unsigned char>(line[16])) &&
                           (line.compare(17, 3, "-> ") == 0 || line.compare(17, 3, "   ") == 0);
      if (!pv_line || line.find("nps)") != std::string::npos) continue;
      auto words = Words(line);
      // depth, time, score, then the moves.
      std::vector<std::string> moves;
      for (std::size_t i = 3; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "<HT>" || w == "..." || (!w.empty() && std::isdigit(static_cast<unsigned char>(w[0])))) continue;
        moves.push_back(w);
      }
      SearchBlock* b = pos.block();
      b->position_state[1] = b->position_state[0];
      int side = pos.wtm();
      std::vector<Move> made;
      for (std::size_t i = 0; i < moves.size(); ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%s", moves[i].c_str());
        Move m = SanToMove(b, text, static_cast<int>(i) + 1, side, 1, 0);
        ASSERT_NE(m, 0u) << "illegal " << moves[i] << " in: " << line;
        MakeMove(b, static_cast<int>(i) + 1, m, side);
        made.push_back(m);
        side ^= 1;
      }
      for (int i = static_cast<int>(made.size()) - 1; i >= 0; --i) {
        side ^= 1;
        UnmakeMove(b, i + 1, made[static_cast<std::size_t>(i)], side);
      }
      ++replayed;
    }
    EXPECT_GT(replayed, 3) << out;
  }
}

}  // namespace
}  // namespace tolvak

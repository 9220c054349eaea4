// The tree's parts: the static exchange (hand-computed swap lists), the stages of the move pickers, the
// killer rule, the repetition and fifty-move test, the null-move gate in pawn endings, the tablebase gate
// after castling inside the search, and the time-check countdown of the main thread only.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "search/search.h"
#include "search/transref.h"
#include "search_test_support.h"

namespace tolvak {
namespace {

using testing::SearchPosition;

Move Coordinate(SearchBlock* b, const char* text, int ply, int wtm) {
  b->position_state[ply] = b->position_state[0];
  return CoordinateToMove(b, text, ply, wtm, 1, 0);
}

TEST(StaticExchangeTest, HandComputedSwapLists) {
  struct Row {
    const char* fen;
    const char* move;
    int value;
  } rows[] = {
      // Pawn takes an undefended knight.
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - -", "e4d5", 300},
      // Queen takes a pawn defended by a pawn: 100 - 900.
      {"4k3/8/2p5/3p4/8/8/3Q4/4K3 w - -", "d2d5", -800},
      // Rook takes a rook defended by a rook, with the second rook behind it (x-ray): 500 - 500 + 500.
      {"3r3k/3r4/8/8/8/8/3R4/3RK3 w - -", "d2d7", 500},
      // The same with the black king beside d7: it takes last, 500 - 500 + 500 - 500.
      {"3rk3/3r4/8/8/8/8/3R4/3RK3 w - -", "d2d7", 0},
      // Knight takes a pawn defended by a bishop: 100 - 300.
      {"4k3/8/8/5b2/4p3/8/3N4/4K3 w - -", "d2e4", -200},
      // Bishop takes a knight defended by a pawn: 300 - 300.
      {"4k3/8/4p3/3n4/8/1B6/8/4K3 w - -", "b3d5", 0},
      // A quiet knight move onto a square an enemy pawn attacks: the pawn's capture cannot lose (300 - 100
      // > 0), so the swap stops there although the king would recapture.
      {"4k3/8/8/8/8/4p3/8/1N2K3 w - -", "b1d2", -300},
      // Onto a square a bishop attacks and the king defends: the bishop is taken back.
      {"4k3/8/8/8/8/2b5/8/1N2K3 w - -", "b1d2", 0},
      // Onto a square nobody attacks.
      {"4k3/8/2p5/8/8/8/8/1N2K3 w - -", "b1c3", 0},
  };
  for (const Row& r : rows) {
    SearchPosition pos(r.fen);
    Move m = Coordinate(pos.block(), r.move, 1, pos.wtm());
    ASSERT_NE(m, 0u) << r.fen << " " << r.move;
    EXPECT_EQ(StaticExchange(pos.block(), m, pos.wtm()), r.value) << r.fen << " " << r.move;
  }
}

// The order in which the picker hands out moves, with the stage of each.
std::vector<std::pair<std::string, int>> Picked(SearchBlock* b, int wtm, Move hash, Move k0, Move k1) {
  std::vector<std::pair<std::string, int>> out;
  b->position_state[1] = b->position_state[0];
  b->move_list_end[1] = b->move_list;
  b->hash_move[1] = hash;
  b->killers[1][0] = k0;
  b->killers[1][1] = k1;
  b->next_status[1].phase = MovePhase::HashMove;
  while (int phase = SelectNextMove(b, 1, wtm)) out.push_back({testing::MoveText(b->curmv[1]), phase});
  return out;
}

TEST(MovePickerTest, StagesAndTheirOrder) {
  // White: Qd1 can take the d5 pawn (defended by e6: a losing capture), the e4 pawn takes d5 (good).
  SearchPosition pos("4k3/8/4p3/3p4/4P3/8/8/3QK3 w - -");
  SearchBlock* b = pos.block();
  const int w = pos.wtm();
  Move hash = Coordinate(b, "e1f2", 1, w);
  Move k0 = Coordinate(b, "d1h5", 1, w);
  Move k1 = Coordinate(b, "d1a4", 1, w);
  auto got = Picked(b, w, hash, k0, k1);
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(got[0], (std::pair<std::string, int>{"e1f2", MovePhase::HashMove}));
  EXPECT_EQ(got[1], (std::pair<std::string, int>{"e4d5", MovePhase::Captures}));
  EXPECT_EQ(got[2], (std::pair<std::string, int>{"d1h5", MovePhase::Killer1}));
  EXPECT_EQ(got[3], (std::pair<std::string, int>{"d1a4", MovePhase::Killer2}));
  // The losing capture comes first in the last stage, before every quiet move.
  EXPECT_EQ(got[4], (std::pair<std::string, int>{"d1d5", MovePhase::RemainingMoves}));
  // Each legal or pseudo-legal move exactly once.
  std::set<std::string> seen;
  for (auto& [text, phase] : got) EXPECT_TRUE(seen.insert(text).second) << text << " twice";
  auto legal = testing::LegalMoveTexts(b, 1, w);
  for (auto& m : legal) EXPECT_TRUE(seen.count(m)) << m << " never handed out";

  // A capture as hash move is not handed out again by the capture stage.
  Move capture = Coordinate(b, "e4d5", 1, w);
  got = Picked(b, w, capture, k0, k1);
  int count = 0;
  for (auto& [text, phase] : got) count += text == "e4d5";
  EXPECT_EQ(count, 1);
  EXPECT_EQ(got[0].second, MovePhase::HashMove);
  // A killer equal to the (quiet) hash move is skipped, and the move comes only once.
  got = Picked(b, w, hash, hash, 0);
  count = 0;
  for (auto& [text, phase] : got) {
    count += text == "e1f2";
    EXPECT_NE(phase, MovePhase::Killer1);
  }
  EXPECT_EQ(count, 1);
}

TEST(MovePickerTest, EvasionScores) {
  // Black is in check from the rook on e1: the king steps, the knight interposes or the bishop captures.
  SearchPosition pos("4k3/8/2b5/8/8/5n2/8/K3R3 b - -");
  SearchBlock* b = pos.block();
  b->position_state[1] = b->position_state[0];
  b->move_list_end[1] = b->move_list;
  b->hash_move[1] = 0;
  b->next_status[1].phase = MovePhase::HashMove;
  std::vector<std::string> order;
  while (SelectNextEvasion(b, 1, 0)) order.push_back(testing::MoveText(b->curmv[1]));
  ASSERT_FALSE(order.empty());
  // The knight captures the checking rook first (500 x 128 - 300); king steps last (-9900 each).
  EXPECT_EQ(order.front(), "f3e1");
  EXPECT_EQ(order.back().substr(0, 2), "e8");
}

TEST(KillerTest, Rule) {
  SearchPosition pos("4k3/8/8/3p4/4P3/8/8/3QK3 w - -");
  SearchBlock* b = pos.block();
  Move quiet1 = MoveWord(3, 39, kQueen), quiet2 = MoveWord(3, 24, kQueen);
  Move capture = MoveWord(28, 35, kPawn, kPawn), promotion = MoveWord(52, 60, kPawn, 0, kQueen);
  b->killers[5][0] = b->killers[5][1] = 0;
  StoreKillerMove(b, 5, quiet1);
  StoreKillerMove(b, 5, quiet1);
  EXPECT_EQ(b->killers[5][0], quiet1);
  EXPECT_EQ(b->killers[5][1], 0u);
  StoreKillerMove(b, 5, capture);
  StoreKillerMove(b, 5, promotion);
  EXPECT_EQ(b->killers[5][0], quiet1);
  StoreKillerMove(b, 5, quiet2);
  EXPECT_EQ(b->killers[5][0], quiet2);
  EXPECT_EQ(b->killers[5][1], quiet1);
}

TEST(RepetitionTest, TwofoldAndFiftyMoves) {
  SearchPosition pos("4k3/8/8/8/8/8/8/4K1N1 w - -");
  SearchBlock* b = pos.block();
  int side = 1;
  for (const char* text : {"g1f3", "e8d8", "f3g1", "d8e8"}) {
    Move m = Coordinate(b, text, 0, side);
    ASSERT_NE(m, 0u);
    b->position_state[0] = b->position_state[0];
    MakeGameMove(b, m, side);
    side ^= 1;
  }
  b->position_state[1] = b->position_state[0];
  // The game position occurred before: newest entries are examined from rep_index - 2 down.
  EXPECT_EQ(RepetitionOrFiftyMoveDraw(b, 1, 1), 1);
  b->position_state[1].rule_50_moves = 100;
  EXPECT_EQ(RepetitionOrFiftyMoveDraw(b, 1, 1), 2);
  SearchPosition fresh("4k3/8/8/8/8/8/8/4K1N1 w - -");
  fresh.block()->position_state[1] = fresh.block()->position_state[0];
  EXPECT_EQ(RepetitionOrFiftyMoveDraw(fresh.block(), 1, 1), 0);
}

// A null-move fail high stores a lower bound without a move; a move's fail high stores that move.
Move StoredMoveAfterNullWindow(const char* fen) {
  SearchPosition pos(fen);
  SearchBlock* b = pos.block();
  b->position_state[2] = b->position_state[0];
  b->in_check[2] = 0;
  b->curmv[1] = 0;
  b->move_list_end[2] = b->move_list;
  IterationDepth = 1;
  // Far below the position's value: any search fails high.
  AlphaBetaSearch(b, -2001, -2000, pos.wtm(), 4, 2, 1);
  b->hash_move[3] = 0;
  int alpha = -2001;
  TransRefProbe(b, 3, 0, pos.wtm(), &alpha, -2000);
  return b->hash_move[3];
}

TEST(NullMoveTest, NotTriedWithoutPieces) {
  // King and pawns only: the first move fails high and is stored.
  EXPECT_NE(StoredMoveAfterNullWindow("4k3/pp6/8/8/8/8/PPP5/4K3 w - -"), 0u);
  // With a knight the null move is tried first and fails high with no move.
  EXPECT_EQ(StoredMoveAfterNullWindow("4k3/pp6/8/8/8/8/PPP5/4K1N1 w - -"), 0u);
}

TEST(TablebaseGateTest, NoProbeWhileOneSideHoldsARight) {
  struct Row {
    const char* fen;
    const char* move;  // White's move at ply 1
    std::uint64_t probes;
  } rows[] = {
      // White castles inside the search (castle byte -1) while Black keeps O-O (1): the bytes add up to 0.
      {"4k2r/8/8/8/8/8/8/4K2R w Kk -", "e1g1", 0},
      {"r3k2r/8/8/8/8/8/8/4K2R w Kkq -", "e1g1", 0},
      // No right left on either side: probed.
      {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", 1},
      {"4k3/8/8/8/8/8/8/4K2R w - -", "e1f1", 1},
  };
  for (const Row& r : rows) {
    SearchPosition pos(r.fen);
    SearchBlock* b = pos.block();
    SearchTablebaseLimit = 32;
    IterationDepth = 4;
    Move m = Coordinate(b, r.move, 1, 1);
    ASSERT_NE(m, 0u) << r.fen;
    MakeMove(b, 1, m, 1);
    b->curmv[1] = m;
    b->in_check[2] = 0;
    b->move_list_end[2] = b->move_list;
    b->counters.egtb_probes = 0;
    AlphaBetaSearch(b, -100, 100, 0, 1, 2, 0);
    EXPECT_EQ(b->counters.egtb_probes, r.probes) << r.fen;
    UnmakeMove(b, 1, m, 1);
    SearchTablebaseLimit = 0;
  }
}

// At the fifty-move limit a side in check is still mated when it has no move; otherwise the node is a
// draw, without a check it is one at once.
TEST(FiftyMoveTest, InCheckAtTheLimit) {
  struct Row {
    const char* fen;  // Black to move at ply 2
    int in_check;
    int value;        // expected: DrawScore of Black, or mated at ply 2
  } rows[] = {
      {"6Qk/5K2/8/8/8/8/8/8 b - -", 1, 2 - MATE},         // mated
      {"7k/8/8/8/8/8/8/K6R b - -", 1, -AbsoluteDrawScore},  // in check with a way out
      {"7k/8/8/8/8/8/8/K5R1 b - -", 0, -AbsoluteDrawScore}, // no check
  };
  for (const Row& r : rows) {
    SearchPosition pos(r.fen);
    SearchBlock* b = pos.block();
    DrawScore[1] = AbsoluteDrawScore;
    DrawScore[0] = -AbsoluteDrawScore;
    b->position_state[2] = b->position_state[0];
    b->position_state[2].rule_50_moves = 100;
    b->in_check[2] = static_cast<std::int8_t>(r.in_check);
    b->curmv[1] = 0;
    b->move_list_end[2] = b->move_list;
    IterationDepth = 2;
    ClearHashTables();
    EXPECT_EQ(AlphaBetaSearch(b, -MATE, MATE, 0, 2, 2, 0), r.value) << r.fen;
  }
}

TEST(CountdownTest, OnlyTheMainThreadCountsDown) {
  SearchPosition pos("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
  SearchBlock* b = pos.block();
  b->position_state[2] = b->position_state[0];
  b->in_check[2] = 0;
  b->curmv[1] = 0;
  b->move_list_end[2] = b->move_list;
  IterationDepth = 3;
  NodeCountdown = 1000000;
  b->thread_id = 1;
  AlphaBetaSearch(b, -32769, 32769, pos.wtm(), 3, 2, 1);
  EXPECT_EQ(NodeCountdown, 1000000) << "a helper counted down the main thread's time check";
  b->thread_id = 0;
  AlphaBetaSearch(b, -32769, 32769, pos.wtm(), 3, 2, 1);
  EXPECT_LT(NodeCountdown, 1000000);
}

}  // namespace
}  // namespace tolvak

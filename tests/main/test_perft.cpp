#include "main/perft.h"

#include <gtest/gtest.h>

#include "../board/board_test_support.h"

namespace tolvak {
namespace {

std::uint64_t Perft(SearchBlock* block, int wtm, int depth) {
  block->move_list_end[1] = block->move_list;
  PerftLeafCount = 0;
  PerftCount(block, 1, depth, wtm);
  return PerftLeafCount;
}

TEST(PerftCount, CountsLegalLeavesWithTheBlocksMoveList) {
  auto block = testing::NewBlock();
  struct Case {
    const char* fen;
    int depth;
    std::uint64_t leaves;
  } cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3, 9467},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3, 62379},
  };
  for (const Case& c : cases) {
    int wtm = testing::LoadFen(block.get(), c.fen);
    EXPECT_EQ(Perft(block.get(), wtm, c.depth), c.leaves) << c.fen;
  }
}

// Regression: "perft" called the colour templates directly and so skipped the debug builds' board check
// after every make/unmake. The check now runs inside the templates: a block whose material is off by a
// pawn stops the count at the first move.
TEST(PerftCountDeathTest, DebugBoardCheckRunsInsideTheCount) {
#if defined(TOLVAK_DEBUG_CHECKS)
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto block = testing::NewBlock();
  int wtm = testing::LoadFen(block.get(), "4k3/8/8/8/8/8/4P3/4K3 w - -");
  block->pos.material += 100;
  EXPECT_DEATH(Perft(block.get(), wtm, 2), "MakeMove of move [0-9a-f]+ at ply 2 left the position inconsistent");
#else
  GTEST_SKIP() << "the board check is built into debug builds only";
#endif
}

TEST(PerftCount, APositionWhereTheKingCanBeTakenCountsNothing) {
  auto block = testing::NewBlock();
  // Black is in check with white to move: the previous move was illegal.
  int wtm = testing::LoadFen(block.get(), "R3k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(Perft(block.get(), wtm, 1), 0u);
  EXPECT_EQ(Perft(block.get(), wtm, 3), 0u);
}

}  // namespace
}  // namespace tolvak

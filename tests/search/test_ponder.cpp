#include <gtest/gtest.h>

#include "../evaluate/eval_test_support.h"
#include "board/game_state.h"
#include "search/ponder.h"

namespace tolvak {
namespace {

// A rook pinned on the e-file: its seven moves along the second rank stay in the list as zeros.
TEST(PonderMoveListTest, IllegalPseudoMovesAreZeroAndCounted) {
  auto position = testing::LoadEval("k7/4r3/8/8/8/8/4R3/4K3 w - - 0 1");
  SearchBlock* saved = SearchBlocks[0];
  SearchBlocks[0] = position.block.get();
  BuildPonderMoveList(position.block.get(), 1);
  SearchBlocks[0] = saved;
  int legal = 0;
  for (int i = 0; i < PonderMoveCount; ++i) legal += PonderMoveList[i] != 0;
  EXPECT_EQ(PonderMoveCount, 16);  // king 4, rook up the file 5, rook along the rank 7
  EXPECT_EQ(legal, 9);
  PonderMoveCount = 0;
}

}  // namespace
}  // namespace tolvak

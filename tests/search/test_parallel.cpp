// The split-block pool without threads: a split copy holds the node's position and per-ply state, a
// thread's own blocks are taken first, then any free block with a warning (at most five in a run), and
// none at all gives no copy.
#include <gtest/gtest.h>

#include <string>

#include "board/game_state.h"
#include "search/parallel.h"
#include "search/search.h"
#include "search_test_support.h"
#include "main/startup.h"

namespace tolvak {
namespace {

class SplitBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SearchBlocks[1]) AllocThreadBlocks(0);
    AllocThreadBlocks(1);
    SmpMaxThreads = 2;
    SmpBlockWarnings = 0;
    SmpMaxBlocksUsed = 0;
  }
  void TearDown() override {
    AllocThreadBlocks(0);
    AllocThreadBlocks(1);
    ResetProgramSettings();
  }
};

TEST_F(SplitBlocks, CopyOwnBlocksFirstThenAnyWithAtMostFiveWarnings) {
  testing::SearchPosition pos("r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - 0 1");
  SearchBlock* node = pos.block();
  node->split_ply = 1;
  node->split_depth = 7;
  node->split_alpha = -20;
  node->split_beta = 30;
  node->split_wtm = pos.wtm();
  node->position_state[1] = node->position_state[0];
  node->killers[5][0] = 1234;

  SearchBlock* c = AcquireSplitBlock(node, 1);
  ASSERT_EQ(c, SearchBlocks[kBlocksPerThread + 1]) << "thread 1's first block";
  EXPECT_EQ(c->used, 1);
  EXPECT_EQ(c->pos.hash_key, node->pos.hash_key);
  EXPECT_EQ(c->pos.material, node->pos.material);
  EXPECT_EQ(c->split_depth, 7);
  EXPECT_EQ(c->split_alpha, -20);
  EXPECT_EQ(c->split_beta, 30);
  EXPECT_EQ(c->killers[5][0], 1234u);
  EXPECT_EQ(c->move_list_end[2], c->move_list);
  EXPECT_EQ(c->nodes_searched, 0u);

  // Thread 1's other 63 blocks, then the warnings: each further copy comes from thread 0's blocks.
  for (int i = 1; i < kBlocksPerThread; ++i) ASSERT_NE(AcquireSplitBlock(node, 1), nullptr);
  std::string out = testing::StdoutOf([&] {
    for (int i = 0; i < 7; ++i) {
      SearchBlock* b = AcquireSplitBlock(node, 1);
      ASSERT_NE(b, nullptr);
      EXPECT_LE(b, SearchBlocks[kBlocksPerThread]);
    }
  });
  const std::string warning = "WARNING.  optimal SMP block cannot be allocated, thread 1\n";
  int warnings = 0;
  for (std::size_t at = out.find(warning); at != std::string::npos; at = out.find(warning, at + 1)) ++warnings;
  EXPECT_EQ(warnings, 5) << out;
  EXPECT_EQ(SmpBlockWarnings.load(), 7);
  EXPECT_EQ(SmpMaxBlocksUsed.load(), kBlocksPerThread + 7 - 1) << "the most in use before a block was taken";
  // Every block taken: no copy, and no message once five were given.
  for (int i = 1; i <= 2 * kBlocksPerThread; ++i) SearchBlocks[i]->used = 1;
  out = testing::StdoutOf([&] { EXPECT_EQ(AcquireSplitBlock(node, 0), nullptr); });
  EXPECT_EQ(out, "");
  SmpBlockWarnings = 0;
  out = testing::StdoutOf([&] { EXPECT_EQ(AcquireSplitBlock(node, 0), nullptr); });
  EXPECT_EQ(out, "WARNING.  optimal SMP block cannot be allocated, thread 0\nERROR.  no SMP block can be allocated\n");
}

}  // namespace
}  // namespace tolvak

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/fatal_exit.h"
#include "platform/input.h"
#include "platform/memory.h"

namespace tolvak {
namespace {

TEST(AlignedBlocks, ZeroedAlignedRecordedAndReplaced) {
  int before = AlignedBlockCount;
  unsigned char* p = nullptr;
  AlignedMalloc(&p, 2048, 5000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 2048, 0u);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_EQ(AlignedBlockCount, before + 1);
  EXPECT_EQ(AlignedBlocks[before].aligned, p);
  p[4999] = 1;
  EXPECT_EQ(AlignedRemalloc(&p, 64, 100000), 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_EQ(AlignedBlockCount, before + 1);
  EXPECT_EQ(AlignedBlocks[before].aligned, p);
  p[99999] = 1;
}

TEST(AlignedBlocks, FailedReplacementKeepsTheOldBlock) {
  unsigned char* p = nullptr;
  AlignedMalloc(&p, 64, 1000);
  ASSERT_NE(p, nullptr);
  p[10] = 7;
  AlignedBlockSource = [](std::size_t) -> void* { return nullptr; };
  unsigned char* kept = p;
  EXPECT_EQ(AlignedRemalloc(&p, 64, 2000), 0);
  EXPECT_EQ(p, kept);
  EXPECT_EQ(p[10], 7);
  // A failed first allocation records a null, which a later replacement finds.
  unsigned char* none = kept;
  AlignedMalloc(&none, 64, 1000);
  EXPECT_EQ(none, nullptr);
  AlignedBlockSource = nullptr;
  EXPECT_EQ(AlignedRemalloc(&none, 64, 1000), 1);
  EXPECT_NE(none, nullptr);
}

TEST(AlignedBlocksDeathTest, UnknownPointerEndsTheProgram) {
  int x = 0;
  int* p = &x;
  EXPECT_EXIT(AlignedRemalloc(&p, 64, 100), testing::ExitedWithCode(1),
              "");
}

// A fault in a lower room must leave through the program's own exit (it flushes the log and the game
// history), not by std::exit past it.
TEST(FatalExitDeathTest, LowerRoomFaultsLeaveThroughTheHook) {
  const auto hook = [](int code) {
    std::fprintf(stderr, "program exit %d\n", code);
    std::_Exit(40 + code);
  };
  EXPECT_EXIT(
      {
        FatalExitHook = hook;
        int x = 0;
        int* p = &x;
        AlignedRemalloc(&p, 64, 100);  // a pointer it never handed out
      },
      testing::ExitedWithCode(41), "program exit 1");
  EXPECT_EXIT(
      {
        FatalExitHook = hook;
        FatalExit(3);
      },
      testing::ExitedWithCode(43), "program exit 3");
  // No hook (tools, tests): the plain exit.
  EXPECT_EXIT(
      {
        FatalExitHook = nullptr;
        FatalExit(5);
      },
      testing::ExitedWithCode(5), "");
}

TEST(Platform, ClockAdvancesInMilliseconds) {
  std::uint64_t a = TickMilliseconds();
  usleep(30000);
  std::uint64_t elapsed = TickMilliseconds() - a;
  EXPECT_GE(elapsed, 25u);
  EXPECT_LT(elapsed, 5000u);
}

TEST(Platform, PipeReadinessCountsDataAndHangUp) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(DescriptorHasInput(fds[0]), 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_EQ(DescriptorHasInput(fds[0]), 1);
  char c;
  EXPECT_EQ(ReadDescriptor(fds[0], &c, 1), 1);
  EXPECT_EQ(DescriptorHasInput(fds[0]), 0);
  close(fds[1]);
  // The writer is gone: that is input too (the reader will see end of file at once).
  EXPECT_EQ(DescriptorHasInput(fds[0]), 1);
  EXPECT_EQ(ReadDescriptor(fds[0], &c, 1), 0);
  EXPECT_EQ(DescriptorIsTerminal(fds[0]), 0);
  close(fds[0]);
}

}  // namespace
}  // namespace tolvak

#include <gtest/gtest.h>

#include <cstdint>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/memory.h"

namespace tolvak {
namespace {

TEST(Platform, ZeroedAlignedBlocks) {
  for (std::size_t alignment : {16u, 64u, 2048u, 4096u}) {
    auto* p = static_cast<unsigned char*>(AllocateZeroedAligned(alignment, 10000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(p[i], 0);
    FreeAligned(p);
  }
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

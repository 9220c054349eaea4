// The "cache" command: sizes, the messages, the fallback to the default size, and its refusal while a
// search runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board/game_state.h"
#include "egtb/block_cache.h"
#include "main/interpreter.h"
#include "main/startup.h"

namespace tolvak {
namespace {

// Each test sends a line through RunCommandLine and then reads the cache globals, which outlive
// the test object.
class CacheCommandTest : public testing::Test {
 protected:
  // Runs even after a fatal assertion in the test body, so changed settings do not depend on the
  // test finishing.
  void TearDown() override {
    ResetProgramSettings();
  }
  // Returns the command's result code and overwrites *out with what it printed, so one string can
  // serve several runs.
  static int Run(const char* line, std::string* out) {
    testing::internal::CaptureStdout();
    int result = RunCommandLine(line);
    *out = testing::internal::GetCapturedStdout();
    return result;
  }
};

TEST_F(CacheCommandTest, SizesAndTheirEntries) {
  struct Case {
    const char* line;
    const char* reply;
    std::int32_t size;
    int entries;
  };
  // The entry counts equal size / 8260 rounded down: 65536 / 8260 is 7.93, giving 7, and 8259
  // falls one byte short of a single entry. The reply rounds down to whole K or M.
  const Case cases[] = {
      {"cache 64K", "EGTB cache memory =   64K bytes.\n", 65536, 7},
      {"cache 1M", "EGTB cache memory =    1M bytes.\n", 1048576, 126},
      {"ca 2m", "EGTB cache memory =    2M bytes.\n", 2097152, 253},
      {"cache 8260", "EGTB cache memory =    8K bytes.\n", 8260, 1},
      {"cache 8259", "EGTB cache memory =    8K bytes.\n", 8259, 0},
      {"cache", "EGTB cache memory =     0 bytes.\n", 0, 0},
      // Taken as a 32-bit number: 4096M is 0, the cache is off.
      {"cache 4096M", "EGTB cache memory =     0 bytes.\n", 0, 0},
  };
  // Nothing is reset between rows, so each command must replace the cache left by the row before.
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Run(c.line, &out), kDone) << c.line;
    EXPECT_EQ(out, c.reply) << c.line;
    EXPECT_EQ(TablebaseCache().size, c.size) << c.line;
    EXPECT_EQ(TbCacheEntryCount, c.entries) << c.line;
  }
}

TEST_F(CacheCommandTest, FailedAllocationFallsBackToTheDefault) {
  // Only a request of exactly 1M succeeds, so 3M (3145728 bytes) fails and the fallback gets its
  // memory.
  TbCacheAllocator = [](std::size_t bytes) -> void* { return bytes == 1048576 ? std::malloc(bytes) : nullptr; };
  std::string out;
  EXPECT_EQ(Run("cache 3M", &out), kDone);
  EXPECT_EQ(out,
            "ERROR:  unable to malloc specified cache size, using default\n"
            "EGTB cache memory =    1M bytes.\n");
  EXPECT_EQ(TablebaseCache().size, 1048576);
  EXPECT_EQ(TbCacheEntryCount, 126);
  // With the hook cleared, the next failure comes from the negative size, not from the lambda.
  TbCacheAllocator = nullptr;
  EXPECT_EQ(Run("cache -5", &out), kDone);
  EXPECT_EQ(out,
            "ERROR:  unable to malloc specified cache size, using default\n"
            "EGTB cache memory =    1M bytes.\n");
}

// Regression: "cache" while a search ran freed the area that the search threads were reading.
TEST_F(CacheCommandTest, RefusedWhileASearchRuns) {
  std::string out;
  ASSERT_EQ(Run("cache 64K", &out), kDone);
  unsigned char* area = TablebaseCache().bytes;
  // One flag is set per pass, so either alone must cause the refusal. The checks inside are
  // non-fatal, so the flag is cleared even when one fails.
  for (auto* flag : {&Thinking, &Pondering}) {
    *flag = 1;
    EXPECT_EQ(Run("cache 2M", &out), kRefused);
    EXPECT_EQ(out, "");
    // Same address and still 7 entries, not the 253 of 2M: the refusal left the cache untouched.
    EXPECT_EQ(TablebaseCache().bytes, area);
    EXPECT_EQ(TbCacheEntryCount, 7);
    *flag = 0;
  }
}

}  // namespace
}  // namespace tolvak

// The "egtb" command: registration on the first call (and again while nothing was found), the piece
// limit set by a number, and the refusal while a search runs.
#include <gtest/gtest.h>

#include "board/game_state.h"
#include "egtb/block_cache.h"
#include "egtb/registration.h"
#include "main/interpreter.h"
#include "main/tablebase_commands.h"
#include "search/search_state.h"
#include "tests/board/board_test_support.h"
#include "tests/evaluate/eval_test_support.h"
#include "tests/egtb/tb_files_fixture.h"
#include "main/startup.h"

namespace tolvak::tbtest {
namespace {

class TbCommandTest : public TbFilesTest {
 protected:
  void TearDown() override {
    ResetProgramSettings();
    TbFilesTest::TearDown();
  }
  int Run(const char* line) {
    int result = 0;
    testing::StdoutOf([&] {
      SetCommandLine(line);
      result = ExecuteOption(block_.get());
    });
    return result;
  }
};

TEST_F(TbCommandTest, FirstCallRegistersThenANumberSetsTheLimit) {
  const std::string dir = NewDir("tables");
  std::snprintf(TablebasePath, sizeof TablebasePath, "%s", dir.c_str());
  EXPECT_EQ(Run("egtb"), kDone);
  EXPECT_EQ(TablebasesEnabled, 0);  // nothing there yet: the next "egtb" tries again
  EXPECT_EQ(TablebasePieceLimit, 0);
  WriteTable(dir, "kqk", 0, "plain");
  EXPECT_EQ(Run("egtb 4"), kDone);  // registers, whatever the argument
  EXPECT_EQ(TablebasesEnabled, 1);
  EXPECT_EQ(TablebasePieceLimit, 3);
  struct Case {
    const char* line;
    int limit;
  };
  for (Case c : {Case{"egtb 6", 5}, Case{"egtb 4", 4}, Case{"egtb 5", 5}, Case{"egtb -2", -2}, Case{"egtb x", -2},
                 Case{"egtb 3 4", -2}, Case{"egtb 0", 0}}) {
    EXPECT_EQ(Run(c.line), kDone) << c.line;
    EXPECT_EQ(TablebasePieceLimit, c.limit) << c.line;
  }
}

TEST_F(TbCommandTest, RefusedWhileASearchRuns) {
  // Registration rebuilds what probing threads read; the line display moves on the root block.
  const std::string dir = NewDir("tables");
  WriteTable(dir, "kqk", 0, "plain");
  std::snprintf(TablebasePath, sizeof TablebasePath, "%s", dir.c_str());
  Thinking = 1;
  EXPECT_EQ(Run("egtb"), kRefused);
  EXPECT_EQ(TablebasesEnabled, 0);
  Thinking = 0;
  Pondering = 1;
  EXPECT_EQ(Run("egtb"), kRefused);
  Pondering = 0;
  EXPECT_EQ(Run("egtb"), kDone);
  EXPECT_EQ(TablebasesEnabled, 1);
  Thinking = 1;
  EXPECT_EQ(Run("egtb 4"), kRefused);
  EXPECT_EQ(TablebasePieceLimit, 3);
}

// The first "egtb" lays the cache out in the area "cache" made, with that area's own size; after the
// release a default area is made. A fixture that reset the size without the area once made "egtb" lay
// a 1 MiB cache out in a 1-byte block.
TEST_F(TbCommandTest, TheCacheIsLaidOutInItsOwnAreaWithItsOwnSize) {
  const std::string dir = NewDir("tables");
  WriteTable(dir, "kqk", 0, "plain");
  std::snprintf(TablebasePath, sizeof TablebasePath, "%s", dir.c_str());
  EXPECT_EQ(Run("cache 8260"), kDone);
  ASSERT_NE(TablebaseCache().bytes, nullptr);
  EXPECT_EQ(Run("egtb"), kDone);
  EXPECT_EQ(TablebaseCache().size, 8260);
  EXPECT_EQ(TbCacheEntryCount, 1);
  TbReleaseCache();
  EXPECT_EQ(TablebaseCache().bytes, nullptr);
  EXPECT_EQ(TablebaseCache().size, kTbDefaultCacheSize);
  EXPECT_EQ(TbCacheEntryCount, 0);
  TablebasesEnabled = 0;
  EXPECT_EQ(Run("egtb"), kDone);
  ASSERT_NE(TablebaseCache().bytes, nullptr);
  EXPECT_EQ(TbCacheEntryCount, 126);
}

}  // namespace
}  // namespace tolvak::tbtest

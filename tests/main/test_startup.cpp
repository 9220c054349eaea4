#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "board/game_state.h"
#include "main/startup.h"

namespace tolvak {
namespace {

class LogNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mkdtemp(dir_), nullptr);
    std::snprintf(LogPath, kPathSize, "%s", dir_);
    NextLogNumber = 0;
  }
  void TearDown() override {
    std::string command = std::string("rm -rf ") + dir_;
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::snprintf(LogPath, kPathSize, ".");
    NextLogNumber = 0;
  }
  void Touch(int n) {
    char name[300];
    std::snprintf(name, sizeof name, "%s/log.%03d", dir_, n);
    std::FILE* f = std::fopen(name, "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  char dir_[32] = "/tmp/tolvak-logs-XXXXXX";
};

TEST_F(LogNumberTest, FirstFreeNumberThenCountingOnWithoutProbing) {
  for (int n = 1; n <= 4; ++n) Touch(n);
  Touch(6);
  EXPECT_EQ(NextLogFileNumber(), 5);
  EXPECT_EQ(NextLogFileNumber(), 6);  // log.006 exists, but the numbers now just count on
  EXPECT_EQ(NextLogFileNumber(), 7);
}

TEST_F(LogNumberTest, AllNumbersTakenGives300) {
  for (int n = 1; n <= 299; ++n) Touch(n);
  EXPECT_EQ(NextLogFileNumber(), 300);
  EXPECT_EQ(NextLogFileNumber(), 301);
}

TEST_F(LogNumberTest, NumberChosenBeforeStartUpIsUsed) {
  NextLogNumber = 12;
  EXPECT_EQ(NextLogFileNumber(), 12);
  EXPECT_EQ(NextLogFileNumber(), 13);
}

}  // namespace
}  // namespace tolvak

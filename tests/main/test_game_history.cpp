#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/game_state.h"
#include "main/game_history.h"
#include "main/startup.h"

namespace tolvak {
namespace {

class GameHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramSettings();
    HistoryFile = std::tmpfile();
  }
  void TearDown() override {
    std::fclose(HistoryFile);
    HistoryFile = nullptr;
    ResetProgramSettings();
  }
  std::string Bytes() {
    std::fseek(HistoryFile, 0, SEEK_END);
    long size = std::ftell(HistoryFile);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::fseek(HistoryFile, 0, SEEK_SET);
    std::size_t got = std::fread(bytes.data(), 1, bytes.size(), HistoryFile);
    bytes.resize(got);
    return bytes;
  }
  std::string Slot(int slot) {
    char word[16];
    return ReadHistorySlot(HistoryFile, slot, word, sizeof word) ? word : "";
  }
};

TEST_F(GameHistoryTest, SlotsAreTenBytesRightAligned) {
  EXPECT_EQ(HistorySlotIndex(1, 1), 0);
  EXPECT_EQ(HistorySlotIndex(1, 0), 1);
  EXPECT_EQ(HistorySlotIndex(12, 0), 23);  // Black's 12th move at byte 230
  WriteHistorySlot(HistoryFile, 0, "e4");
  WriteHistorySlot(HistoryFile, 1, "Nf6");
  WriteHistorySlot(HistoryFile, 2, "O-O-O");
  EXPECT_EQ(Bytes(), "       e4\n      Nf6\n    O-O-O\n");
  WriteHistorySlot(HistoryFile, 1, "e5");  // a replaced move overwrites its slot only
  WriteHistorySlot(HistoryFile, 23, "Qh4e1+");
  EXPECT_EQ(Bytes().substr(0, 30), "       e4\n       e5\n    O-O-O\n");
  EXPECT_EQ(Bytes().substr(230), "   Qh4e1+\n");
  EXPECT_EQ(Slot(1), "e5");
  EXPECT_EQ(Slot(23), "Qh4e1+");
  EXPECT_EQ(Slot(24), "");
  WriteHistorySlot(HistoryFile, 2, "b7xa8=Q+#");
  EXPECT_EQ(Slot(2), "b7xa8=Q+#");
  EXPECT_EQ(Slot(3), "");  // a hole left by the write of slot 23
}

TEST_F(GameHistoryTest, PassWritesTheSlotAndGivesTheMoveAway) {
  PassMove();  // White passes at move 1
  EXPECT_EQ(Slot(0), "pass");
  EXPECT_EQ(WhiteToMove, 0);
  EXPECT_EQ(MoveNumber, 1);
  WriteHistorySlot(HistoryFile, 1, "e5");
  WhiteToMove = 1;
  MoveNumber = 2;
  WriteHistorySlot(HistoryFile, 2, "Nf3");
  WhiteToMove = 0;
  PassMove();  // Black passes at move 2
  EXPECT_EQ(Slot(3), "pass");
  EXPECT_EQ(WhiteToMove, 1);
  EXPECT_EQ(MoveNumber, 3);
}

// Regression: a pass taken back changed the move number the wrong way (White's pass at move 1 taken back
// gave move 0, Black's pass kept the later move number).
TEST_F(GameHistoryTest, PassAfterPassTakesTheFirstBack) {
  PassMove();
  PassMove();
  EXPECT_EQ(WhiteToMove, 1);
  EXPECT_EQ(MoveNumber, 1);
  WriteHistorySlot(HistoryFile, 0, "e4");
  WhiteToMove = 0;
  PassMove();  // Black passes at move 1
  EXPECT_EQ(MoveNumber, 2);
  PassMove();  // taken back: Black to move at move 1 again
  EXPECT_EQ(WhiteToMove, 0);
  EXPECT_EQ(MoveNumber, 1);
}

TEST_F(GameHistoryTest, NoFileStillPasses) {
  std::fclose(HistoryFile);
  HistoryFile = nullptr;
  PassMove();
  EXPECT_EQ(WhiteToMove, 0);
  PassMove();  // without a file nothing can be taken back
  EXPECT_EQ(WhiteToMove, 1);
  EXPECT_EQ(MoveNumber, 2);
  HistoryFile = std::tmpfile();
}

}  // namespace
}  // namespace tolvak

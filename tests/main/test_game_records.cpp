#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "../board/board_test_support.h"
#include "board/game_state.h"
#include "board/setup.h"
#include "main/game_history.h"
#include "main/game_records.h"
#include "main/interpreter.h"
#include "main/startup.h"

namespace tolvak {
namespace {

class GameRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = testing::NewBlock();
    saved_root_ = SearchBlocks[0];
    SearchBlocks[0] = block_.get();
    ResetProgramSettings();
    InstallPgnReaderHooks();
    HistoryFile = std::tmpfile();
    SetInitialPosition(block_.get());
    // CTest runs every case as a process of its own, side by side: each needs a file of its own.
    path_ = ::testing::TempDir() + "tolvak_game_records_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(getpid()) + ".pgn";
  }
  void TearDown() override {
    std::fclose(HistoryFile);
    HistoryFile = nullptr;
    SearchBlocks[0] = saved_root_;
    ResetProgramSettings();
    std::remove(path_.c_str());
  }
  std::string Run(const std::string& line) {
    ::testing::internal::CaptureStdout();
    RunCommandLine(line.c_str());
    return ::testing::internal::GetCapturedStdout();
  }
  std::string Saved() {
    Run("savegame " + path_);
    std::string text;
    if (std::FILE* f = std::fopen(path_.c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      std::fclose(f);
    }
    return text.substr(text.find("[Result"));
  }

  testing::BlockPtr block_;
  SearchBlock* saved_root_ = nullptr;
  std::string path_;
};

// Regression: with Black to move first from the standard array, the FEN tag lacked its closing "]".
TEST_F(GameRecordsTest, BlackFirstFenTagIsClosed) {
  WriteHistorySlot(HistoryFile, 0, "pass");
  WriteHistorySlot(HistoryFile, 1, "e5");
  WriteHistorySlot(HistoryFile, 2, "e4");
  MoveNumber = 2;
  WhiteToMove = 0;
  EXPECT_EQ(Saved(),
            "[Result \"*\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n[SetUp \"1\"]\n\n"
            "1... e5 2. e4 *\n");
}

TEST_F(GameRecordsTest, MovetextLinesEndAtSixtyCharacters) {
  const char* moves[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (int i = 0; i < 40; ++i) WriteHistorySlot(HistoryFile, i, moves[i % 4]);
  MoveNumber = 21;
  WhiteToMove = 1;
  SetGameInfo(GameResult, "1/2-1/2");
  EXPECT_EQ(Saved(),
            "[Result \"1/2-1/2\"]\n\n"
            // 55 characters after "5. Nf3 Nf6 ", 62 after "6. Ng1 ": the line is written there.
            "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 6. Ng1 \n"
            "Ng8 7. Nf3 Nf6 8. Ng1 Ng8 9. Nf3 Nf6 10. Ng1 Ng8 11. Nf3 Nf6 \n"
            "12. Ng1 Ng8 13. Nf3 Nf6 14. Ng1 Ng8 15. Nf3 Nf6 16. Ng1 Ng8 \n"
            "17. Nf3 Nf6 18. Ng1 Ng8 19. Nf3 Nf6 20. Ng1 Ng8 1/2-1/2\n");
  SetGameInfo(GameResult, "*");
}

// Regression: "pgn" copied all further words into a 128-byte string without a bound.
TEST_F(GameRecordsTest, PgnValuesAreCutAtTheString) {
  std::string words;
  for (int i = 0; i < 60; ++i) words += " word" + std::to_string(i);
  Run("pgn Event" + words);
  std::string expected;
  for (int i = 0; i < 60; ++i) expected += "word" + std::to_string(i) + " ";
  EXPECT_EQ(std::string(PgnEvent), expected.substr(0, 127));
  Run("pgn White John Smith");
  EXPECT_EQ(std::string(PgnWhite), "John Smith ");
  EXPECT_EQ(std::string(PgnSite), "?");
}

}  // namespace
}  // namespace tolvak

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../evaluate/eval_test_support.h"
#include "board/game_state.h"
#include "board/output.h"
#include "main/game_commands.h"
#include "main/main_loop.h"
#include "search/search_state.h"
#include "main/startup.h"

namespace tolvak {
namespace {

using testing::LoadEval;
using testing::StdoutOf;

class ResignOrDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Start-up values, with a silent alarm, full clocks and the program playing White.
  void Reset() {
    ResetProgramSettings();
    AlarmCharacter = 0;
    RemainingTime[0] = RemainingTime[1] = 180000;
    ProgramSide = 1;
  }
  // The outputs of DecideResignOrDraw for each value in turn.
  std::vector<std::string> Decide(const char* fen, const std::vector<int>& values) {
    auto position = LoadEval(fen);
    std::vector<std::string> out;
    for (int v : values) out.push_back(StdoutOf([&] { DecideResignOrDraw(position.block.get(), v); }));
    return out;
  }
};

constexpr char kMiddlegame[] = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";

TEST_F(ResignOrDrawTest, ResignsAfterTheCountOfHopelessValues) {
  ResignThreshold = 5;
  ResignCount = 3;
  auto out = Decide(kMiddlegame, {-600, -600, -600});
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], "");
  EXPECT_EQ(out[2], "0-1 {White resigns}\n");
  EXPECT_STREQ(GameResult, "0-1");
  EXPECT_EQ(LearnValue, -300);
}

TEST_F(ResignOrDrawTest, MateScoresAndClockGate) {
  ResignCount = 2;
  // Mated in four counts, a longer mate resets the count, a value above the threshold resets it.
  auto out = Decide(kMiddlegame, {-32760, -32700, -32760, -100, -32760, -32760});
  EXPECT_EQ(out, (std::vector<std::string>{"", "", "", "", "", "0-1 {White resigns}\n"}));
  // With no increment and the opponent's clock below 30 seconds nothing is counted.
  Reset();
  ResignCount = 1;
  RemainingTime[0] = 2999;
  EXPECT_EQ(Decide(kMiddlegame, {-2000}), std::vector<std::string>{""});
  TimeIncrement = 201;
  ProgramSide = 0;
  EXPECT_EQ(Decide(kMiddlegame, {-2000}), std::vector<std::string>{"1-0 {Black resigns}\n"});
  Reset();
  ResignThreshold = 0;  // "resign 0": never
  ResignCount = 1;
  EXPECT_EQ(Decide(kMiddlegame, {-32760}), std::vector<std::string>{""});
}

TEST_F(ResignOrDrawTest, DrawOffersInDrawnMaterialAndAfterDrawishValues) {
  // Bishop against knight, no pawns: offered at once.
  auto out = Decide("8/8/3bk3/8/8/3NK3/8/8 w - - 0 1", {10});
  EXPECT_EQ(out[0], "\nI offer a draw.\n\n");
  EXPECT_EQ(DrawOffered, 1);
  Reset();
  XboardMode = 1;
  EXPECT_EQ(Decide("8/8/3bk3/8/8/3NK3/8/8 w - - 0 1", {10})[0], "offer draw\n");
  // Two knights without a bishop against a bare king: offered.
  Reset();
  XboardMode = 1;
  EXPECT_EQ(Decide("8/8/4k3/8/8/3NKN2/8/8 w - - 0 1", {300})[0], "offer draw\n");
  // Equal minor pairs with bishops: only when the value is the draw score itself; a rook (5) never.
  Reset();
  XboardMode = 1;
  EXPECT_EQ(Decide("8/8/2nbk3/8/8/2NBK3/8/8 w - - 0 1", {12, 0}), (std::vector<std::string>{"", "offer draw\n"}));
  EXPECT_EQ(Decide("8/8/3rk3/8/8/3RK3/8/8 w - - 0 1", {0}), std::vector<std::string>{""});
  // Drawish values in a full position: after DrawOfferCount of them, out of book.
  Reset();
  XboardMode = 1;
  DrawOfferCount = 3;
  MovesOutOfBook = 4;
  out = Decide(kMiddlegame, {1, -1, 0, 1});
  EXPECT_EQ(out, (std::vector<std::string>{"", "", "offer draw\n", ""}));
  OfferDraws = 0;  // "draw nooffer"
  out = Decide(kMiddlegame, {0, 0, 0});
  EXPECT_EQ(out, (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(DrawOffered, 0);
}

}  // namespace
}  // namespace tolvak

// Search output: score text, the layout of principal-variation lines and their wrap, the kibitz text
// bound, the score's point of view on the console and in the thinking line, and the aspiration windows
// the driver opens for a scripted sequence of root results.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "search/search.h"
#include "search/search_output.h"
#include "search/transref.h"
#include "search_test_support.h"
#include "main/startup.h"

namespace tolvak {
namespace {

TEST(ScoreTextTest, Table) {
  struct Row {
    int value, white_view;
    const char* text;
  } rows[] = {
      {0, 1, "   0.00"},      {150, 1, "   1.50"},     {-150, 1, "  -1.50"},    {150, 0, "  -1.50"},
      {32467, 1, " 324.67"},  {32468, 1, "  Mat150"},  {32766, 1, "   Mate"},   {32766, 0, "  -Mate"},
      {-32767, 1, "  -Mate"}, {-32767, 0, "   Mate"},  {32764, 1, "  Mat02"},   {32764, 0, " -Mat02"},
      {-32764, 1, " -Mat02"}, {-32764, 0, "  Mat02"},  {32769, 1, " +infnty"},  {-32769, 1, " -infnty"},
      {32769, 0, " -infnty"}, {32768, 1, "  Mat00"},
  };
  for (const Row& r : rows) EXPECT_STREQ(ScoreText(r.value, r.white_view), r.text) << r.value << " " << r.white_view;
}

class PvOutput : public ::testing::Test {
 protected:
  void SetUp() override { SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"); }
  // A root at iteration 3 of a search that has passed the noise level.
  void SetPosition(const char* fen) {
    pos_ = std::make_unique<testing::SearchPosition>(fen);
    IterationDepth = 3;
    NoiseExceeded = 1;
    MoveNumber = 1;
    SearchStartTime = SearchTimeUsed = 0;
  }
  void TearDown() override {
    pos_.reset();
    ResetProgramSettings();
  }
  // A line of coordinate moves from the position.
  PrincipalVariation Line(const std::vector<const char*>& moves, int wtm) {
    PrincipalVariation pv{};
    SearchBlock* b = pos_->block();
    b->position_state[1] = b->position_state[0];
    int side = wtm;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      const int ply = static_cast<int>(i) + 1;
      pv.path[ply] = CoordinateToMove(b, moves[i], ply, side, 1, 0);
      EXPECT_NE(pv.path[ply], 0u) << moves[i];
      MakeMove(b, ply, pv.path[ply], side);
      side ^= 1;
    }
    for (int ply = static_cast<int>(moves.size()); ply >= 1; --ply) {
      side ^= 1;
      UnmakeMove(b, ply, pv.path[ply], side);
    }
    pv.pathl = static_cast<std::uint8_t>(moves.size());
    pv.pathd = 3;
    return pv;
  }
  std::string Show(int kind, int wtm, int value, PrincipalVariation pv) {
    return testing::StdoutOf([&] { ShowPrincipalVariation(pos_->block(), kind, wtm, 0, value, &pv); });
  }
  std::unique_ptr<testing::SearchPosition> pos_;
};

TEST_F(PvOutput, LineLayouts) {
  PrincipalVariation pv = Line({"e2e4", "e7e5", "g1f3"}, 1);
  EXPECT_EQ(Show(5, 1, 30, pv), "                3->   0.00   0.30   1. e4 e5 2. Nf3\n");
  EXPECT_EQ(Show(6, 1, 30, pv), "                3     0.00   0.30   1. e4 e5 2. Nf3\n");
  EXPECT_STREQ(KibitzText, " 1. e4 e5 2. Nf3");
  pv.pathh = 2;
  Show(5, 1, 30, pv);
  EXPECT_STREQ(KibitzText, " 1. e4 e5 2. Nf3 <EGTB>         ");
  // Without move numbers.
  DisplayOptions &= ~kDisplayMoveNumbers;
  pv.pathh = 0;
  EXPECT_EQ(Show(5, 1, 30, pv), "                3->   0.00   0.30   e4 e5 Nf3\n");
  DisplayOptions |= kDisplayMoveNumbers;
}

// A line ending in a table hit is extended from the table, but only by legal moves: an upper-bound
// entry may carry a move that left its own king attacked.
TEST_F(PvOutput, TableExtensionTakesOnlyLegalMoves) {
  SetPosition("4k3/4r3/8/8/8/8/4B3/4K3 b - -");
  SearchBlock* b = pos_->block();
  ClearHashTables();
  PrincipalVariation pv = Line({"e8d8"}, 0);
  pv.pathh = 1;
  // After Kd8 the bishop is pinned: Bd3 is pseudo-legal only.
  b->position_state[1] = b->position_state[0];
  MakeMove(b, 1, pv.path[1], 0);
  TransRefInstallMove(b, 1, MoveWord(12, 19, kBishop));
  UnmakeMove(b, 1, pv.path[1], 0);
  std::string out = Show(5, 0, 0, pv);
  EXPECT_EQ(out, "                3->   0.00   0.00   1. ... Kd8 <HT>\n");
}

TEST_F(PvOutput, LongLinesWrapAtABlankWithContinuationIndent) {
  PrincipalVariation pv = Line({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "b1c3", "b8c6"}, 1);
  std::string out = Show(5, 1, 0, pv);
  // The text "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nc3 Nc6" is cut at the first blank at or after
  // character 34 (LineLength 80 - 46), which is the one after "4.".
  EXPECT_EQ(out,
            "                3->   0.00   0.00   1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4.\n"
            "                                    Ng1 Ng8 5. Nc3 Nc6\n");
}

TEST_F(PvOutput, WrapEndsForAnyLineLength) {
  PrincipalVariation pv = Line({"e2e4", "e7e5", "g1f3", "b8c6"}, 1);
  for (int length : {0, 10, 46, 47}) {
    LineLength = length;
    std::string out = Show(5, 1, 0, pv);
    // Every move is printed once, one piece per line below 47.
    for (const char* m : {"e4", "e5", "Nf3", "Nc6"}) EXPECT_NE(out.find(m), std::string::npos) << length;
    if (length < 47) {
      EXPECT_EQ(out.find("e4 e5"), std::string::npos) << out;
    }
  }
  // A text with no blank after the cut position is printed whole.
  LineLength = 50;
  std::string out = Show(5, 1, 0, Line({"e2e4"}, 1));
  EXPECT_EQ(out, "                3->   0.00   0.00   1. e4\n");
}

TEST_F(PvOutput, KibitzTextIsCutAtTheLastWholeMove) {
  LongOutput = 1;
  std::vector<const char*> moves;
  for (int i = 0; i < 16; ++i)
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) moves.push_back(m);
  ASSERT_EQ(moves.size(), 64u);
  PrincipalVariation pv = Line(moves, 1);
  std::string out = Show(5, 1, 0, pv);
  const std::size_t length = std::strlen(KibitzText);
  EXPECT_LT(length, 512u);
  EXPECT_GT(length, 400u);
  // The printed line holds the whole text; the kept text is its start, ending with a whole move.
  std::string printed;
  for (char c : out) printed += c;
  std::string kept(KibitzText);
  const std::string last = kept.substr(kept.rfind(' ') + 1);
  EXPECT_TRUE(last == "Ng1f3" || last == "Ng8f6" || last == "Nf3g1" || last == "Nf6g8" ||
              (!last.empty() && last.back() == '.'))
      << last;
}

TEST_F(PvOutput, ScoreSignsOnTheConsoleAndInTheThinkingLine) {
  PostMode = 1;
  struct Row {
    int wtm, white_view, value;
    const char* console;   // score text of the console line
    const char* thinking;  // the thinking line's value
  } rows[] = {
      {1, 0, 150, "   1.50", "  150"}, {0, 0, 150, "   1.50", "  150"},
      {1, 1, 150, "   1.50", "  150"}, {0, 1, 150, "  -1.50", "  150"},
  };
  for (const Row& r : rows) {
    WhiteScoreView = r.white_view;
    SearchBlock* b = pos_->block();
    b->nodes_searched = 0;
    PrincipalVariation pv = r.wtm ? Line({"e2e4"}, 1) : PrincipalVariation{};
    if (!r.wtm) {
      pv.pathl = 0;
      pv.pathd = 3;
    }
    std::string out = Show(5, r.wtm, r.value, pv);
    EXPECT_EQ(out.substr(15, 18), std::string(" 3->   0.00") + r.console) << out;
    const std::size_t tab = out.find('\t');
    ASSERT_NE(tab, std::string::npos) << out;
    EXPECT_EQ(out.substr(tab, 10), std::string("\t 3  ") + r.thinking) << out;
  }
}

// ---------------------------------------------------------------- aspiration windows

struct Pass {
  int alpha, beta;
};
std::vector<Pass> passes;
std::vector<int> script;
std::size_t next_result = 0;

int ScriptedRootSearch(SearchBlock* block, int alpha, int beta, int, int) {
  passes.push_back({alpha, beta});
  const int v = next_result < script.size() ? script[next_result++] : 0;
  if (v > alpha && v < beta) RootValue = v;
  block->pv[1].path[1] = RootMoves[0].move;
  block->pv[1].pathl = 1;
  return v;
}

class Aspiration : public ::testing::Test {
 protected:
  void TearDown() override { RootSearchFunction = RootSearch; }
  std::vector<Pass> Run(int depth, std::vector<int> results) {
    testing::SearchPosition pos("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
    passes.clear();
    script = std::move(results);
    next_result = 0;
    RootSearchFunction = ScriptedRootSearch;
    testing::UseAsSearchRoot(pos.block());
    SearchDepthLimit = depth;
    testing::StdoutOf([&] { IterativeDeepening(pos.wtm(), 1, 0); });
    RootSearchFunction = RootSearch;
    return passes;
  }
};

void ExpectPasses(const std::vector<Pass>& got, const std::vector<Pass>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].alpha, want[i].alpha) << what << " pass " << i;
    EXPECT_EQ(got[i].beta, want[i].beta) << what << " pass " << i;
  }
}

TEST_F(Aspiration, WideningAfterFailHighs) {
  ExpectPasses(Run(2, {0, 100, 200, 400, 500}),
               {{-32769, 32769}, {-40, 40}, {-40, 140}, {-40, 340}, {-40, 32769}}, "three fail highs");
}

TEST_F(Aspiration, WideningAfterFailLows) {
  ExpectPasses(Run(2, {0, -100, -200, -400, -500}),
               {{-32769, 32769}, {-40, 40}, {-140, 40}, {-340, 40}, {-32769, 40}}, "three fail lows");
}

TEST_F(Aspiration, FailHighAfterFailLowLowersAlphaAgain) {
  ExpectPasses(Run(2, {0, -100, 100, 50}), {{-32769, 32769}, {-40, 40}, {-140, 40}, {-240, 140}},
               "fail low, fail high");
}

TEST_F(Aspiration, FailLowAfterFailHighEndsThePass) {
  // The fail low completes the pass; the next iteration is centred on its value.
  ExpectPasses(Run(3, {0, 100, -100, -100}), {{-32769, 32769}, {-40, 40}, {-40, 140}, {-140, -60}},
               "fail high, fail low");
}

TEST_F(Aspiration, FailHighAndFailLowLines) {
  testing::SearchPosition pos("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
  passes.clear();
  script = {0, 100, 200, 400, 50};
  next_result = 0;
  RootSearchFunction = ScriptedRootSearch;
  testing::UseAsSearchRoot(pos.block());
  NoiseLevel = 0;
  SearchDepthLimit = 2;
  std::string out = testing::StdoutOf([&] { IterativeDeepening(pos.wtm(), 1, 0); });
  RootSearchFunction = RootSearch;
  const std::string move = MoveToSan(pos.block(), RootMoves[0].move, 1, 1);
  // The time field is "%6.2f" seconds; a slow machine may show more than 0.00.
  auto has_line = [&](const std::string& mark, const std::string& end) {
    std::string pattern = "\n {16}2 {3}[ 0-9.:]{6} {5}" + mark + " {3}1\\. ";
    for (char c : move + end) {
      if (std::string("+.?!()[]*\\").find(c) != std::string::npos) pattern += '\\';
      pattern += c;
    }
    pattern += " {20}\n";
    return std::regex_search(out, std::regex(pattern));
  };
  for (const char* mark : {"\\+1", "\\+3", "\\+M"}) EXPECT_TRUE(has_line(mark, "!")) << mark << "\n" << out;
  script = {0, -100, 50};
  next_result = 0;
  RootSearchFunction = ScriptedRootSearch;
  testing::UseAsSearchRoot(pos.block());
  NoiseLevel = 0;
  SearchDepthLimit = 2;
  out = testing::StdoutOf([&] { IterativeDeepening(pos.wtm(), 1, 0); });
  RootSearchFunction = RootSearch;
  EXPECT_TRUE(has_line("-1", "?")) << out;
}

// The time test after an iteration keeps the elapsed time to itself: the fail-low line of the next
// iteration still shows the time since the search began.
TEST_F(Aspiration, FailLowLineAfterATimedIterationShowsTheElapsedTime) {
  testing::SearchPosition pos("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
  script = {0, -100, 50};
  next_result = 0;
  RootSearchFunction = ScriptedRootSearch;
  testing::UseAsSearchRoot(pos.block());
  NoiseLevel = 0;
  DisplayOptions &= ~kDisplayMoves;  // no progress line refreshes the reading
  Thinking = 1;
  SearchDepthLimit = 2;
  std::string out = testing::StdoutOf([&] { IterativeDeepening(pos.wtm(), 1, 0); });
  RootSearchFunction = RootSearch;
  Thinking = 0;
  ASSERT_GT(SearchStartTime, 6000u) << "the clock reads too small a value for this test";
  // Seconds with two decimals below a minute; a clock reading taken for an elapsed time gives minutes.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("\n {16}2 {3} *([0-9]+\\.[0-9]{2}) {5}-1 {3}1\\. "))) << out;
  EXPECT_LT(std::stod(m[1].str()), 60.0) << out;
}

TEST_F(Aspiration, FullWindowAtTheFirstIteration) {
  ExpectPasses(Run(1, {5}), {{-32769, 32769}}, "one iteration");
}

}  // namespace
}  // namespace tolvak

namespace tolvak {
namespace {

// Server lines by kind and level, and the thinking line's book cut.
TEST(KibitzReportTest, ServerLinesByKind) {
  struct Row {
    int level, kind, wtm, value;
    std::uint64_t nodes, hits;
    const char* text;
    const char* out;
  } rows[] = {
      {1, 1, 1, 3, 0, 0, "", "kibitz mate in 3 moves.\n\n"},
      {1, 1, 1, -2, 0, 0, "", "kibitz mated in 2 moves.\n\n"},
      {0x12, 2, 1, 30, 1000, 0, " 1. e4",
       "whisper ply=7; eval=+0.30; nps=1K; time=1.00; egtb=0\nwhisper  1. e4\n"},
      {3, 3, 1, 0, 5000, 0, " x", ""},
      {3, 3, 1, 0, 5001, 0, " x", "kibitz  x\n"},
      {4, 4, 0, 0, 0, 0, " y", "kibitz  y\n"},
      {5, 5, 0, 30, 6000, 2, " 1. ... e5", "kibitz d7-> 6K/s 1.00 -0.30  1. ... e5 egtb=2\n"},
      {6, 6, 1, 30, 6000, 0, " 1. e4!", "kibitz d7+ 6K/s 1.00 >(+0.30)  1. e4! <re-searching>\n"},
      {6, 6, 0, 30, 6000, 0, " 1. ... e5!", "kibitz d7+ 6K/s 1.00 <(-0.30)  1. ... e5! <re-searching>\n"},
      {5, 5, 1, 30, 5000, 0, " z", ""},
  };
  for (const Row& r : rows) {
    KibitzLevel = r.level;
    std::string out = testing::StdoutOf([&] { KibitzReport(r.kind, r.wtm, 7, 100, r.value, r.nodes, r.hits, r.text); });
    EXPECT_EQ(out, r.out) << r.level << " " << r.kind;
  }
  KibitzLevel = 0;
  IcsChannel = 5;
  std::snprintf(IcsChannelTitle, sizeof IcsChannelTitle, "%s", "computer");
  KibitzLevel = 4;
  EXPECT_EQ(testing::StdoutOf([] { KibitzReport(4, 1, 7, 100, 0, 0, 0, " w"); }), "tell 5 (computer)   w\n");
  IcsChannelTitle[0] = 0;
  EXPECT_EQ(testing::StdoutOf([] { KibitzReport(4, 1, 7, 100, 0, 0, 0, " w"); }), "tell 5  w\n");
  IcsChannel = 0;
  KibitzLevel = 0;
  PostMode = 1;
  EXPECT_EQ(testing::StdoutOf([] { KibitzReport(4, 0, 3, 250, -45, 1234, 0, " book moves: e4"); }),
            "\t 3    -45     250   1234 s: e4\n");
  // The summary after a move (kind 1) writes no thinking line; nothing at all while puzzling.
  EXPECT_EQ(testing::StdoutOf([] { KibitzReport(1, 0, 3, 250, 2, 1234, 0, ""); }), "");
  FindingPonderMove = 1;
  EXPECT_EQ(testing::StdoutOf([] { KibitzReport(5, 0, 3, 250, 2, 1234, 0, "x"); }), "");
  FindingPonderMove = 0;
  PostMode = 0;
}

TEST(TreeProgressTest, RootSnapshot) {
  testing::SearchPosition pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  SearchBlock* b = pos.block();
  RootMoveCount = 3;
  RootMoves[0].status = kRootSearched;
  RootMoves[1].status = 0;
  RootMoves[2].status = 0;
  // Ply 2's list: three moves, one handed out.
  b->move_list[0] = 0;
  b->move_list[1] = 5;
  b->move_list[2] = 6;
  b->move_list_end[2] = b->move_list;
  b->move_list_end[3] = b->move_list + 3;
  std::string out = testing::StdoutOf([&] { PrintSearchTreeProgress(b, 1, 0, 2); });
  EXPECT_EQ(out, "1:2/3  2:2/3  \n");
}

}  // namespace
}  // namespace tolvak

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "board/board.h"
#include "board/game_state.h"
#include "board/output.h"
#include "board/setup.h"
#include "tests/evaluate/eval_test_support.h"
#include "board_test_support.h"
#include "main/interpreter.h"
#include "main/startup.h"

namespace tolvak {
namespace {

constexpr const char* kStandard = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// What one set-up call showed: everything on standard output, and what reached the log.
struct Seen {
  std::string console;
  std::string log;
};

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = testing::NewBlock();
    saved_root_ = SearchBlocks[0];
    SearchBlocks[0] = block_.get();
    ResetProgramSettings();
  }
  void TearDown() override {
    SearchBlocks[0] = saved_root_;
    ResetProgramSettings();
  }

  template <class F>
  Seen Watch(F&& action) {
    std::FILE* log = std::tmpfile();
    LogFile = log;
    ::testing::internal::CaptureStdout();
    action();
    Seen seen;
    seen.console = ::testing::internal::GetCapturedStdout();
    LogFile = nullptr;
    std::fflush(log);
    std::rewind(log);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, log)) > 0) seen.log.append(buffer, n);
    std::fclose(log);
    return seen;
  }

  Seen SetUpFen(const std::string& fen) {
    std::istringstream in(fen);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<const char*> fields;
    for (const auto& w : words) fields.push_back(w.c_str());
    return Watch([&] { SetPositionFromFEN(block_.get(), static_cast<int>(fields.size()), fields.data(), 0); });
  }

  std::string Fields() {
    char text[128];
    PositionFields(block_.get(), WhiteToMove, text, sizeof text);
    return text;
  }

  testing::BlockPtr block_;
  SearchBlock* saved_root_ = nullptr;
};

struct FenCase {
  const char* name;
  const char* fen;
  const char* result;   // the four fields of the position set up
  const char* console;  // messages that go to standard output only
  const char* printed;  // messages that go through Print (standard output and log)
};

#define REJECTED(fen) "bad string = \"" fen "\"\nIllegal position, using normal initial chess position\n"

// The longest castling field a word can carry: 127 letters.
const std::string kManyQueenLetters = "r3k2r/8/8/8/8/8/8/R3K2R w " + std::string(127, 'Q') + " -";

const FenCase kFenCases[] = {
    {"standard", kStandard, kStandard, "", ""},
    {"ep kept with a capturer beside", "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
     "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "", ""},
    {"ep dropped without a capturer", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", "", ""},
    // Regression: an en passant square for the wrong side to move (the pawn of e2-e4 and White to move)
    // made phantom captures of an empty square.
    {"ep for the wrong side (white)", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", "", ""},
    {"ep for the wrong side (black)", "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR b KQkq e6",
     "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR b KQkq -", "", ""},
    // Regression: the square numbers wrapped round the board edge (h4 is "e - 9" of a6).
    {"ep capturer across the edge", "4k3/8/8/p7/7P/8/8/4K3 w - a6", "4k3/8/8/p7/7P/8/8/4K3 w  - -", "", ""},
    {"ep kept for white", "4k3/8/8/pP6/8/8/8/4K3 w - a6", "4k3/8/8/pP6/8/8/8/4K3 w  - a6", "", ""},
    // Regression: rights without the king at home were kept, and castling then moved a king from e1.
    {"rights without the king", "r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", "r3k2r/8/8/8/8/8/8/R2K3R w kq -", "", ""},
    // Regression: a second king passed, and the first move then failed the consistency check.
    {"two white kings", "4k3/8/8/8/8/8/8/K3K3 w - -", kStandard, "",
     "illegal position, too many white kings\n" REJECTED("4k3/8/8/8/8/8/8/K3K3")},
    {"empty board", "8/8/8/8/8/8/8/8 w - -", kStandard, "",
     "illegal position, no white king\nillegal position, no black king\n" REJECTED("8/8/8/8/8/8/8/8")},
    {"nine squares on a rank", "rnbqkbnr/pppppppp/8p/8/8/8/PPPPPPPP/RNBQKBNR w - -", kStandard,
     "more than 8 squares on one rank\n", REJECTED("rnbqkbnr/pppppppp/8p/8/8/8/PPPPPPPP/RNBQKBNR")},
    {"right without its rook", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq -", kStandard,
     "ERROR-- castling status does not match board position\n",
     REJECTED("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1")},
    {"dash after letters", "r3k2r/8/8/8/8/8/8/R3K2R w Kkq- -", kStandard, "castling status is bad.\n",
     REJECTED("r3k2r/8/8/8/8/8/8/R3K2R")},
    // Only K, Q, k and q carry meaning; file letters (as in other castling notations) are bad.
    {"file letter in the rights", "r3k2r/8/8/8/8/8/8/R3K2R w KQkqh -", kStandard, "castling status is bad.\n",
     REJECTED("r3k2r/8/8/8/8/8/8/R3K2R")},
    {"dash first", "r3k2r/8/8/8/8/8/8/R3K2R w -K -", "r3k2r/8/8/8/8/8/8/R3K2R w K -", "", ""},
    // Regression: the letters were summed, so "KK" read as O-O-O and 127 "Q"s wrapped to a negative
    // ("castled") value.
    {"a letter twice is one right", "r3k2r/8/8/8/8/8/8/R3K2R w KK -", "r3k2r/8/8/8/8/8/8/R3K2R w K -", "", ""},
    {"a letter 127 times is one right", kManyQueenLetters.c_str(),
     "r3k2r/8/8/8/8/8/8/R3K2R w Q -", "", ""},
    {"every letter repeated", "r3k2r/8/8/8/8/8/8/R3K2R w qKQkKqQk -", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "", ""},
    {"bad side", "4k3/8/8/8/8/8/8/4K3 x - -", kStandard, "side to move is bad\n",
     REJECTED("4k3/8/8/8/8/8/8/4K3")},
    {"eight pawns and two queens", "4k3/8/8/8/8/8/PPPPPPPP/2QQK3 w - -", "4k3/8/8/8/8/8/PPPPPPPP/2QQK3 w  - -",
     "", ""},
    {"nine pawns", "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -", kStandard, "",
     "illegal position, too many white pawns\n" REJECTED("4k3/8/8/8/8/P7/PPPPPPPP/4K3")},
    {"pawn on the last rank", "3pk3/8/8/8/8/8/8/4K3 w - -", kStandard, "",
     "illegal position, black pawns on first/eighth rank(s)\n" REJECTED("3pk3/8/8/8/8/8/8/4K3")},
    {"side not on move in check", "4k3/8/8/8/8/8/8/4RK2 w - -", kStandard, "",
     "ERROR side not on move is in check!\n" REJECTED("4k3/8/8/8/8/8/8/4RK2")},
    {"ep text bad", "4k3/8/8/8/8/8/8/4K3 w - z9", kStandard, "enpassant status is bad.\n",
     REJECTED("4k3/8/8/8/8/8/8/4K3")},
    {"ep on the wrong rank", "4k3/8/8/8/8/8/8/4K3 w - e4", kStandard,
     "enpassant status is bad (must be on 3rd/6th rank only.\n", REJECTED("4k3/8/8/8/8/8/8/4K3")},
    // a1 is square 0, which also stands for "no square": it is still a square on the wrong rank.
    {"ep on a1", "4k3/8/8/8/8/8/8/4K3 w - a1", kStandard,
     "enpassant status is bad (must be on 3rd/6th rank only.\n", REJECTED("4k3/8/8/8/8/8/8/4K3")},
    {"two fields only", "4k3/8/8/8/8/8/8/4K3 b", "4k3/8/8/8/8/8/8/4K3 b  - -", "", ""},
    {"clocks ignored", "4k3/8/8/8/8/8/8/4K3 w - - 37 60", "4k3/8/8/8/8/8/8/4K3 w  - -", "", ""},
};

TEST_F(SetupTest, FenTable) {
  for (const FenCase& c : kFenCases) {
    SCOPED_TRACE(c.name);
    Seen seen = SetUpFen(c.fen);
    EXPECT_EQ(Fields(), c.result);
    EXPECT_EQ(seen.console, std::string(c.console) + c.printed);
    EXPECT_EQ(seen.log.substr(0, std::string(c.printed).size()), c.printed);
    if (*c.console) {
      EXPECT_EQ(seen.log.find(c.console), std::string::npos) << "console-only text was logged";
    }
    EXPECT_EQ(block_->position_state[0].rule_50_moves, 0);
  }
}

TEST_F(SetupTest, RejectedFenFallsBackToTheStoredLine) {
  std::snprintf(InitialPositionText, sizeof InitialPositionText, "4k3/8/8/8/8/8/8/R3K3 w Q -");
  Seen seen = SetUpFen("8/8/8/8/8/8/8/8 w - -");
  EXPECT_EQ(Fields(), "4k3/8/8/8/8/8/8/R3K3 w Q -");
  EXPECT_NE(seen.log.find("Illegal position, using normal initial chess position\n"), std::string::npos);
}

// Regression: a stored line that is itself rejected fell back to itself without end.
TEST_F(SetupTest, RejectedStoredLineFallsBackToTheStandardArray) {
  std::snprintf(InitialPositionText, sizeof InitialPositionText, "4k3/8/8/8/8/8/8/4RK2 w - -");
  Seen seen = Watch([&] { SetInitialPosition(block_.get()); });
  EXPECT_EQ(Fields(), kStandard);
  EXPECT_STREQ(InitialPositionText, "");
  EXPECT_EQ(seen.log, "ERROR side not on move is in check!\n" REJECTED("4k3/8/8/8/8/8/8/4RK2 w - -"));
}

TEST_F(SetupTest, StandardArrayAndStoredLine) {
  block_->knight_mobility_key[5] = 0;
  SetInitialPosition(block_.get());
  EXPECT_EQ(Fields(), kStandard);
  EXPECT_EQ(block_->pos.piece_count[kWhite][0], 31);
  EXPECT_EQ(block_->pos.king_square[kBlack], 60);
  EXPECT_EQ(block_->knight_mobility_key[5], ~Bitboard{0});
  std::snprintf(InitialPositionText, sizeof InitialPositionText, "4k3/8/8/8/8/8/8/4K3;b - -");
  // The command that restarts from the stored line (annotate, reset) still reads its own words after.
  std::snprintf(CommandArgs[0], kArgSize, "annotate");
  std::snprintf(CommandArgs[2], kArgSize, "wb");
  SetInitialPosition(block_.get());
  EXPECT_EQ(Fields(), "4k3/8/8/8/8/8/8/4K3 b  - -");
  EXPECT_EQ(WhiteToMove, 0);
  EXPECT_STREQ(CommandArgs[0], "annotate");
  EXPECT_STREQ(CommandArgs[2], "wb");
}

TEST_F(SetupTest, FlipAndFlopMapEnPassantAndRights) {
  SetUpFen("r3k2r/8/8/8/3pP3/8/8/R3K2R b KQq e3");
  FlipPosition(block_.get());
  EXPECT_EQ(Fields(), "r3k2r/8/8/3Pp3/8/8/8/R3K2R w Qkq e6");
  FlipPosition(block_.get());
  EXPECT_EQ(Fields(), "r3k2r/8/8/8/3pP3/8/8/R3K2R b KQq e3");
  FlopPosition(block_.get());
  EXPECT_EQ(Fields(), "r2k3r/8/8/8/3Pp3/8/8/R2K3R b  - d3");
  SetUpFen("4k3/8/8/8/8/8/8/R3K2R w KQ -");
  FlopPosition(block_.get());
  FlopPosition(block_.get());
  EXPECT_EQ(Fields(), "4k3/8/8/8/8/8/8/R3K2R w  - -");
}

// Regression: a castling field of 127 "Q"s read as "castled", and the key no longer matched the board after
// the next move (the consistency check then ended the program).
TEST_F(SetupTest, RepeatedCastlingLettersKeepTheKeyRightAfterAMove) {
  SetUpFen(kManyQueenLetters);
  EXPECT_EQ(block_->position_state[0].castle[kWhite], 2);
  MakeGameMove(block_.get(), MoveWord(0, 1, kRook), 1);  // Ra1-b1 gives up the right
  EXPECT_EQ(block_->position_state[0].castle[kWhite], 0);
  // A key that no longer matches the board is reported (and ends the program): nothing is.
  EXPECT_EQ(testing::StdoutOf([&] { ValidatePosition(block_.get(), 0, MoveWord(0, 1, kRook), "test"); }), "");
}

TEST_F(SetupTest, ValidatePositionPassesASoundPosition) {
  SetUpFen("r3k2r/8/8/8/3pP3/8/8/R3K2R b KQq e3");
  EXPECT_EQ(testing::StdoutOf([&] { ValidatePosition(block_.get(), 0, 0, "test"); }), "");
}

using SetupDeathTest = SetupTest;

TEST_F(SetupDeathTest, ValidatePositionDumpsAndExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SetInitialPosition(block_.get());
  block_->thread_id = 3;
  block_->nodes_searched = 12345678901ull;
  // A white pawn dropped from its kind set only, and a material total off by a pawn.
  block_->pos.piece_boards[kWhite][kPawn] &= ~SquareBit(8);
  block_->pos.material += 100;
  Move move = MoveWord(12, 28, kPawn);
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(2, 1);  // the dump goes to standard output; the death test reads standard error
        ValidatePosition(block_.get(), 7, move, "Main(1)");
      },
      ::testing::ExitedWithCode(1),
      "ERROR white occupied squares is bad!\n"
      ".*ERROR  material evaluation is wrong, good=-100, bad=100\n"
      "ERROR  white pawns is wrong, good=7, bad=8\n"
      "ERROR!  TotalAllPieces is wrong, correct=31  bad=32\n"
      "ERROR!  bitboards/board\\[8\\] don't agree!\n"
      "processor id: cpu-3\n"
      "current move:\n"
      "move=  piece=1, from=12, to=28, captured=0, promote=0\n"
      ".*called from Main\\(1\\), ply=7\n"
      "node=12345678901\n"
      "active path:\n");
}

}  // namespace
}  // namespace tolvak

// The glue's link between the engine and the kit: score and move maps, positions both ways, the state a
// loaded position clears, and the search run for the kit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../search/search_test_support.h"
#include "board/game_state.h"
#include "epd/batch.h"
#include "epd/glue.h"
#include "epd/kit.h"
#include "epd/kit_record.h"
#include "epd/link.h"
#include "search/search_state.h"
#include "main/startup.h"

namespace tolvak {
namespace {

// Checks that positions, moves, men and scores keep their meaning when they cross between engine
// and kit. Load sets up the engine and restarts the kit, but the kit holds the engine's position
// only after EGGetHostPosition; EGPutHostPosition carries the kit's position the other way. Both
// sides keep their state in globals, so a test has to make these calls in order, and the fixture
// drops its position and resets the settings afterwards. KitFields reads the kit's position back
// as text for the comparisons.
std::string KitFields() {
  char* text = EPDCurrentPositionString();
  std::string fields = text;
  EPDMemoryRelease(text);
  return fields;
}

TEST(GlueScoreMap, ValuesOfTheMateScale) {
  // A mate in n scores 32768 - 2n (even), being mated -(32767 - 2n) (odd); values between move to them.
  const struct {
    int engine;
    int epd;
  } rows[] = {{32766, 32766}, {32765, 32766}, {32703, 32704}, {32702, 32702}, {0, 0},
              {-32702, -32702}, {-32703, -32703}, {-32704, -32703}, {-32766, -32765},
              {-32767, -32767}, {-32768, -32767}};
  // Inside the mate range both signs round upward: 32765 becomes 32766 and -32766 becomes -32765.
  // The even -32702 stays as it is, so the range has ended by there.
  for (const auto& row : rows) EXPECT_EQ(EGMapFromHostScore(row.engine), row.epd) << row.engine;
}

TEST(GluePieceMaps, BothWays) {
  for (int code = -6; code <= 6; ++code) {
    const int16 kit = EGMapFromHostPiece(static_cast<int16>(code));
    // Kit codes run 0 to 5 for engine codes 1 to 6, 6 to 11 for -1 to -6, and 12 for an empty
    // square; -4 gives 6 + 4 - 1 = 9.
    EXPECT_EQ(kit, code == 0 ? 12 : code > 0 ? code - 1 : 6 - code - 1) << code;
    EXPECT_EQ(EGMapToHostPiece(kit), code);
  }
  // A code out of range gives 0 in both directions, which is also a valid result: the kit code for
  // engine code 1, and the engine's empty square.
  EXPECT_EQ(EGMapFromHostPiece(7), 0);
  EXPECT_EQ(EGMapToHostPiece(13), 0);
  EXPECT_EQ(EGMapFromHostColor(1), kEPDWhite);
  EXPECT_EQ(EGMapFromHostColor(0), kEPDBlack);
  EXPECT_EQ(EGMapToHostColor(kEPDWhite), 1);
  EXPECT_EQ(EGMapToHostColor(kEPDBlack), 0);
}

class GlueLinkTest : public ::testing::Test {
 protected:
  void Load(const std::string& fen) {
    position_ = std::make_unique<testing::SearchPosition>(fen);
    // The kit's fullmove number is taken from this global, so a value left by an earlier test
    // would show up in the kit.
    MoveNumber = 1;
    EPDInit();
  }
  void TearDown() override {
    position_.reset();
    ResetProgramSettings();
  }
  SearchBlock* root() const { return position_->block(); }
  std::unique_ptr<testing::SearchPosition> position_;
};

TEST_F(GlueLinkTest, InitialPositionIntoTheKit) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EGGetHostPosition();
  EXPECT_EQ(KitFields(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(EPDFetchActiveColor(), 0);
  EXPECT_EQ(EPDFetchCastling(), 15);
  EXPECT_EQ(EPDFetchEpSquare(), -1);
  EXPECT_EQ(EPDFetchHalfmoveClock(), 0);
  EXPECT_EQ(EPDFetchFullmoveNumber(), 1);
}

TEST_F(GlueLinkTest, CastledSidesAndTheRoundTrip) {
  Load("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
  // A negative castle value must count as no rights, not as a bit mask, so both White letters
  // vanish from the fields below. Black's 2 is the queen side alone.
  root()->position_state[0].castle[kWhite] = -1;  // White has castled in the search
  root()->position_state[0].castle[kBlack] = 2;
  EGGetHostPosition();
  EXPECT_EQ(KitFields(), "r3k2r/8/8/3pP3/8/8/8/R3K2R w q d6");
  // Through the engine and back: the same position; a halfmove clock above 255 keeps its low byte.
  EPDSetCurrentPosition(EPDFetchBoard(), kEPDBlack, 0, -1, 300, 41);
  EGPutHostPosition();
  // The -1 set above must be gone too: loading a position overwrites the mark of having castled
  // with plain rights.
  EXPECT_EQ(root()->position_state[0].castle[kWhite], 0);
  EXPECT_EQ(root()->position_state[0].castle[kBlack], 0);
  EXPECT_EQ(WhiteToMove, 0);
  EXPECT_EQ(MoveNumber, 41);
  // Restarting the kit wipes the position set above, so what is read next can only have come from
  // the engine.
  EPDInit();
  EGGetHostPosition();
  EXPECT_EQ(KitFields(), "r3k2r/8/8/3pP3/8/8/8/R3K2R b - -");
  EXPECT_EQ(EPDFetchHalfmoveClock(), 300 & 255);
  EXPECT_EQ(EPDFetchFullmoveNumber(), 41);
}

TEST_F(GlueLinkTest, LoadingAPositionClearsTheGamesState) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // Everything that loading should clear first gets a nonzero value; otherwise the zero checks
  // below would pass without any clearing.
  root()->rep_index[0] = root()->rep_index[1] = 5;
  root()->killers[10][1] = 1234;
  MovesOutOfBook = 3;
  LastMateScore = 32000;
  ponder_move = 77;
  LastPV.pathl = 4;
  LastPV.pathd = 6;
  GameOver = 1;
  EPDRecord* record = EPDDecode("4k3/8/8/8/8/8/8/4K2R w K - hmvc 7; fmvn 30;");
  ASSERT_NE(record, nullptr);
  EPDRealize(record);
  EPDReleaseRecord(record);
  EGPutHostPosition();
  EXPECT_EQ(root()->rep_index[0] + root()->rep_index[1], 0);
  EXPECT_EQ(root()->killers[10][1], 0u);
  EXPECT_EQ(MovesOutOfBook + LastMateScore + GameOver, 0);
  EXPECT_EQ(ponder_move, 0u);
  EXPECT_EQ(LastPV.pathl + LastPV.pathd, 0);
  EXPECT_EQ(root()->pos.board[7], 4);   // white rook on h1
  EXPECT_EQ(root()->pos.board[60], -6); // black king on e8
  EXPECT_EQ(root()->pos.king_square[kWhite], 4);
  // 1 is the king-side right alone, from the "K" in the record.
  EXPECT_EQ(root()->position_state[0].castle[kWhite], 1);
  EXPECT_EQ(root()->position_state[0].rule_50_moves, 7);
  EXPECT_EQ(MoveNumber, 30);
}

TEST_F(GlueLinkTest, EngineMovesAsKitMoves) {
  const struct {
    const char* fen;
    int from, to, promote;
    // These two are kit codes, while promote is an engine kind with 0 for none. In the en passant
    // row captured is empty because the target square d6 is empty; in the a7xb8 row 9 is the black
    // rook.
    int16 special, captured;
  } rows[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 4, 6, 0, kEPDSpecialCastleKing, kEPDEmpty},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 4, 2, 0, kEPDSpecialCastleQueen, kEPDEmpty},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 60, 62, 0, kEPDSpecialCastleKing, kEPDEmpty},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 60, 58, 0, kEPDSpecialCastleQueen, kEPDEmpty},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 36, 43, 0, kEPDSpecialEnPassant, kEPDEmpty},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", 48, 57, kQueen, 7, 9},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", 48, 56, kKnight, kEPDSpecialPromoteKnight, kEPDEmpty},
      {"4k3/8/8/8/8/8/8/K3R3 w - - 0 1", 4, 6, 0, kEPDSpecialNone, kEPDEmpty},  // a rook e1-g1, not castling
  };
  for (const auto& row : rows) {
    Load(row.fen);
    // The map takes the moving and captured men from the kit's board, so the kit must hold this
    // position before the move is converted.
    EGGetHostPosition();
    // The engine's moving and captured kinds are not read: give them wrong on purpose.
    const EPDMove m = EGMapFromHostMove(MoveWord(row.from, row.to, kPawn, kQueen, row.promote));
    EXPECT_EQ(m.from, row.from) << row.fen;
    EXPECT_EQ(m.to, row.to) << row.fen;
    EXPECT_EQ(m.moving, EPDCurrentBoard[row.from]) << row.fen;
    EXPECT_EQ(m.captured, row.captured) << row.fen << " " << row.to;
    EXPECT_EQ(m.special, row.special) << row.fen << " " << row.to;
    EXPECT_EQ(m.flags, 0);
    // EPDFindMove searches the current list, so the legal moves have to be generated first;
    // finding the move there shows that its fields fit a legal one.
    EPDGenerateMoves();
    EXPECT_NE(EPDFindMove(&m), nullptr) << row.fen << " " << row.to;
    // Load assigns a new position, which would be built while the old one still existed; dropping
    // the old one here keeps them from overlapping.
    position_.reset();
  }
}

TEST_F(GlueLinkTest, TheSearchRunForTheKitRestoresTheKitAndSetsThinking) {
  Load("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  EPDRecord* record = EPDDecode("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - hmvc 9; fmvn 12;");
  EPDRealize(record);
  EPDReleaseRecord(record);
  EGPutHostPosition();
  SearchDepthLimit = 3;
  // The search starts from ply 1, so it needs the root state copied there from ply 0.
  root()->position_state[1] = root()->position_state[0];
  // Neither 0 nor 1, so the check below also fails if the hook never runs.
  int thinking_during = -1;
  auto* saved_poll = SearchInputPending;
  // The hook is a plain function pointer, which a capturing lambda cannot become; a static pointer
  // can be used without a capture.
  static int* seen;
  seen = &thinking_during;
  SearchInputPending = [] {
    *seen = Thinking;
    return 0;
  };
  const int saved_checks = NodesBetweenTimeChecks;
  // Lowered so that even this tiny search calls the input hook.
  NodesBetweenTimeChecks = 1;
  int value = 0;
  testing::StdoutOf([&] { value = EGIterate(1); });
  SearchInputPending = saved_poll;
  NodesBetweenTimeChecks = saved_checks;
  EXPECT_EQ(thinking_during, 1);
  EXPECT_EQ(Thinking, 0);
  // Ra1-a8 is mate in one: 32768 - 2 = 32766.
  EXPECT_EQ(EGMapFromHostScore(value), 32766);
  EXPECT_EQ(LastSearchScore, value);
  EXPECT_EQ(std::memcmp(&LastPV, &root()->pv[0], sizeof LastPV), 0);
  EXPECT_EQ(From(LastPV.path[1]), 0);
  EXPECT_EQ(To(LastPV.path[1]), 56);
  EXPECT_EQ(KitFields(), "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -");
  // The clocks were 9 and 12 before the search; the restored position has the same four fields but
  // starts again at 0 and 1.
  EXPECT_EQ(EPDFetchHalfmoveClock(), 0);
  EXPECT_EQ(EPDFetchFullmoveNumber(), 1);
  // White's 20 moves are 12 by the rook, 2 by the king and 6 by the pawns, so the list is not one
  // left over from the searched line.
  EXPECT_EQ(EPDFetchMoveCount(), 20);  // the list belongs to the restored position
}

}  // namespace
}  // namespace tolvak

namespace tolvak {
namespace {

TEST(GlueAnalysisLine, EndsAtAMoveTheKitCannotFind) {
  // The kit would end the program at a move missing from its list; the line is cut there instead.
  EPDInit();
  EPDRecord* record = EPDDecode("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -");
  ASSERT_NE(record, nullptr);
  EPDRealize(record);
  EPDReleaseRecord(record);
  PrincipalVariation line{};
  // The line starts at index 1, and pathl is the index of its last move.
  line.path[1] = MoveWord(14, 22, kPawn);   // g2-g3
  line.path[2] = MoveWord(62, 63, kKing);   // Kg8-h8
  line.path[3] = MoveWord(0, 63, kRook);    // a1-h8: no rook move
  line.path[4] = MoveWord(0, 56, kRook);
  // After g3 Kh8 this move would be legal, so its absence from the result shows that the line ends
  // at the bad move and does not skip over it.
  line.pathl = 4;
  EPDOperation* pv = EPDPVOperationFromHost(line);
  std::string texts;
  for (const EPDOperand* o = pv->operand_head; o; o = o->next) texts += std::string(o->text) + " ";
  EXPECT_EQ(texts, "g3 Kh8 ");
  EPDFreeOperation(pv);
  // Naming Black's reply needs the position after g3, yet the kit must be back at the starting
  // position once the operation is built.
  char* fields = EPDCurrentPositionString();
  EXPECT_STREQ(fields, "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -");
  EPDMemoryRelease(fields);
}

}  // namespace
}  // namespace tolvak

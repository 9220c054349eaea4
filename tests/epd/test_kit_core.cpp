// The kit's core and its legality test: setters and fetchers, strings, records made positions, and the
// legality conditions as one table.
#include "epd_test_support.h"

namespace tolvak {
namespace {

using namespace epdtest;

using KitCore = KitTest;

// Spot checks pin table entries that other code reaches by number, so inserting or reordering an
// entry shows up here.
TEST_F(KitCore, Tables) {
  EXPECT_EQ(std::string(EPDOpcodeTable[kEPDOpFmvn]), "fmvn");
  EXPECT_EQ(std::string(EPDOpcodeTable[kEPDOpHmvc]), "hmvc");
  EXPECT_EQ(std::string(EPDOpcodeTable[50]), "v9");
  // Strictly less than, so a duplicate opcode fails as well as a misplaced one.
  for (int i = 1; i < kEPDOpcodeCount; ++i)
    EXPECT_LT(std::strcmp(EPDOpcodeTable[i - 1], EPDOpcodeTable[i]), 0) << "ASCII order at " << i;
  EXPECT_EQ(std::string(EPDRefcomWords[6]), "reset");
  EXPECT_EQ(std::string(EPDRefreqWords[2]), "sign_on");
  EXPECT_EQ(std::string(EPDTagNames[6]), "Result");
  EXPECT_EQ(std::string(EPDResultMarkers[2]), "1/2-1/2");
  // A step stays on the board exactly when the frame says so, for every square and direction.
  for (int s = 0; s < 64; ++s) {
    // Each step is worked out twice, once by plain arithmetic on 0 to 63 and once through the
    // frame, and the two must agree. Since an on-board target must read kEPDEmpty, the frame has
    // to be free of pieces here.
    for (int d = 0; d < 16; ++d) {
      // Recovers the signed file change from the flat offset by reducing it to -4..3. An offset of
      // 15 gives (7 + 8 + 4) % 8 - 4 = -1, one file left and two ranks up. The added 8 keeps the
      // operand positive, because % keeps the sign of a negative offset.
      const int file = (s & 7) + ((EPDDirection8[d] % 8 + 8 + 4) % 8 - 4);
      const int to = s + EPDDirection8[d];
      // The range check on the target alone would miss wraps: h1 plus 1 is 8, a valid index (a2),
      // but the file becomes 8.
      const bool on = to >= 0 && to < 64 && file >= 0 && file < 8;
      // The frame is 16 wide with the board set in by four rows and four columns, so a1 lies at 4
      // * 16 + 4 = 68 and h8 at 187. A knight's step off the edge therefore still lands inside the
      // frame.
      const int frame = ((s >> 3) + 4) * 16 + (s & 7) + 4 + EPDDirection16[d];
      EXPECT_EQ((&EPDFrameBoard[0][0])[frame] == kEPDEmpty, on) << s << " " << d;
    }
  }
  // Black codes are the white ones plus 6, so the queen, kind 4, becomes 10; code 12 is the empty
  // square and has colour 2, neither side.
  EXPECT_EQ(EPDCodeOf[1][kEPDQueen], 10);
  EXPECT_EQ(EPDColorOfCode[12], 2);
  EXPECT_EQ(EPDKindOfCode[13], 7);
  EXPECT_EQ(EPDPromotionKind[7], kEPDQueen);
}

TEST_F(KitCore, LocateKings) {
  int16 board[64];
  for (auto& code : board) code = kEPDEmpty;
  board[3] = kEPDWhiteKing;
  board[40] = kEPDWhiteKing;
  // The two clocks get different values so that swapped arguments would be noticed.
  EPDSetCurrentPosition(board, 0, 0, -1, 3, 9);
  EXPECT_EQ(EPDCurrentState.king_square[0], 40);  // the highest square
  // A side without a king gets -1, so code that indexes by king square must rule that out first.
  EXPECT_EQ(EPDCurrentState.king_square[1], -1);
  EXPECT_EQ(EPDFetchHalfmoveClock(), 3);
  EXPECT_EQ(EPDFetchFullmoveNumber(), 9);
  EPDResetPosition();
  EXPECT_EQ(EPDCurrentState.king_square[0], 4);
  EXPECT_EQ(EPDCurrentState.king_square[1], 60);
}

TEST_F(KitCore, MemoryAndStrings) {
  // Even a request for zero bytes must return a block with room for one byte, as the next line
  // writes to it.
  char* one = static_cast<char*>(EPDMemoryGrab(0));
  one[0] = 'x';
  EPDMemoryRelease(one);
  EPDMemoryRelease(nullptr);
  char* text = EPDStringDuplicate("");
  // The append hands back the string to use from now on; the old pointer must not be used again,
  // and only the last one is released.
  text = EPDStringAppendCh(text, 'a');
  text = EPDStringAppendCh(text, 'b');
  EXPECT_STREQ(text, "ab");
  EPDMemoryRelease(text);
}

TEST_F(KitCore, FetchBoardSharesItsBuffer) {
  // A fetched board is a view, not a snapshot: the later fetch shows the change through the first
  // pointer too. A caller who wants to keep a position must copy it.
  const int16* first = EPDFetchBoard();
  EPDCurrentBoard[0] = kEPDEmpty;
  const int16* second = EPDFetchBoard();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[0], kEPDEmpty);
}

TEST_F(KitCore, RealizeReadsClocksWithDefaults) {
  struct Case {
    const char* line;
    int16 halfmove, fullmove;
  };
  // A missing opcode and one without an operand both give the defaults 0 and 1. Numbers are read
  // up to the first non-digit, so 12x yields 12, and a negative clock passes through unclamped.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - hmvc;", 0, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - - hmvc 7; fmvn 31;", 7, 31},
      {"4k3/8/8/8/8/8/8/4K3 w - - fmvn 12x; hmvc -3;", -3, 12},
  };
  for (const Case& c : cases) {
    EPDRecord* record = EPDDecode(c.line);
    ASSERT_NE(record, nullptr) << c.line;
    EPDRealize(record);
    // Released before the checks, since the realized position must not depend on the record.
    EPDReleaseRecord(record);
    EXPECT_EQ(EPDFetchHalfmoveClock(), c.halfmove) << c.line;
    EXPECT_EQ(EPDFetchFullmoveNumber(), c.fullmove) << c.line;
  }
  // Realizing does not judge the position: a missing black king, castling rights without rooks and
  // an en passant square without its pawn are all taken over as written.
  EPDRecord* record = EPDDecode("8/8/8/8/8/8/8/4K3 b Kq e3");
  ASSERT_NE(record, nullptr);
  EPDRealize(record);
  EPDReleaseRecord(record);
  EXPECT_EQ(EPDCurrentState.king_square[0], 4);
  EXPECT_EQ(EPDCurrentState.king_square[1], -1);
  EXPECT_EQ(EPDFetchActiveColor(), 1);
  EXPECT_EQ(EPDFetchCastling(), kEPDCastleWK | kEPDCastleBQ);
  EXPECT_EQ(EPDFetchEpSquare(), SquareOf("e3"));
}

// The legality conditions; each row is one position and its answer.
TEST_F(KitCore, LegalityTable) {
  struct Case {
    const char* fen;
    bool legal;
    const char* why;
  };
  // The piece-count rows follow one sum per side: pawns plus pieces beyond the initial set may not
  // exceed eight. Seven pawns with two queens and three rooks need 7 + 1 + 1 = 9 and fail; six
  // pawns with four bishops need 6 + 2 = 8 and pass. Bishops are counted without regard to square
  // colour, as the last row shows.
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", true, "initial position"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", true, "reached by legal moves"},
      {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -", false, "nine white pawns"},
      {"4k3/pppppppp/p7/8/8/8/8/4K3 w - -", false, "nine black pawns"},
      {"4k3/8/8/8/8/8/PPPPPPPP/NNN1K3 w - -", false, "eight pawns and a third knight"},
      {"4k3/8/8/8/8/8/PPPPPPP1/NNN1K3 w - -", true, "seven pawns and a third knight"},
      {"4k3/8/8/8/8/8/PPPPPPP1/QQ2K3 w - -", true, "seven pawns and two queens"},
      {"4k3/8/8/8/8/8/PPPPPPP1/QQRRKR2 w - -", false, "seven pawns, two queens and a third rook"},
      {"4k3/8/8/8/8/8/PPPPPP2/BBB1KB2 w - -", true, "six pawns, four bishops"},
      {"4k3/8/8/8/8/8/PPPPPP2/BBB1KBN1 w - -", true, "six pawns, four bishops, one knight"},
      {"bbb1k3/bbbbb3/8/8/8/8/8/4K3 w - -", true, "eight black bishops, no pawns"},
      {"bbbbk3/bbbbbbb1/8/8/8/8/8/4K3 w - -", false, "eleven black bishops"},
      {"8/8/8/8/8/8/8/4K3 w - -", false, "no black king"},
      {"4k3/8/8/8/8/8/8/K3K3 w - -", false, "two white kings"},
      {"4k3/8/8/8/8/8/8/4K3 w - -", true, "bare kings"},
      {"P3k3/8/8/8/8/8/8/4K3 w - -", false, "white pawn on a8"},
      {"4k3/8/8/8/8/8/8/3PK3 w - -", false, "white pawn on d1"},
      {"4k3/8/8/8/8/8/8/4K2p w - -", false, "black pawn on h1"},
      {"4k2p/8/8/8/8/8/8/4K3 b - -", false, "black pawn on h8"},
      {"4k3/8/8/8/8/8/8/4K1R1 w K -", false, "bit 1 with the rook on g1"},
      {"4k3/8/8/8/8/8/8/R3K2R w - -", true, "rooks home, no bits"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", true, "rooks home, both bits"},
      {"4k3/8/8/8/8/8/8/R2K4 w Q -", false, "bit 2 with the king on d1"},
      {"4k3/8/8/8/8/8/8/4K3 w q -", false, "bit 8 without the a8 rook"},
      {"r3k3/8/8/8/8/8/8/4K3 w q -", true, "bit 8 with king and rook home"},
      {"r3k3/8/8/8/8/8/8/4K3 w k -", false, "bit 4 without the h8 rook"},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3", true, "ep e3, Black to move"},
      {"4k3/8/8/8/4P3/8/8/4K3 w - e3", false, "ep e3, White to move"},
      {"4k3/8/8/8/4P3/8/4N3/4K3 b - e3", false, "ep e3, e2 occupied"},
      {"4k3/8/8/8/8/8/8/4K3 b - e3", false, "ep e3 without the pawn"},
      {"4k3/8/8/3p4/8/8/8/4K3 w - d6", true, "ep d6, White to move"},
      {"4k3/3n4/8/3p4/8/8/8/4K3 w - d6", false, "ep d6, d7 occupied"},
      {"4k3/8/8/3p4/8/8/8/4K3 w - d5", false, "ep on the fifth rank"},
      {"4k3/8/8/8/8/8/8/r3K3 w - -", true, "side to move in check"},
      {"4k3/8/8/8/8/8/8/4R1K1 w - -", false, "side not to move in check"},
      {"8/8/8/8/8/8/8/3kK3 w - -", false, "kings side by side"},
      {"4k3/8/8/8/8/8/8/B1B1K3 w - -", true, "bishops on one colour"},
  };
  for (const Case& c : cases) {
    // Decoding has to accept the illegal rows as well; only EPDIsLegal may turn them down.
    EPDRecord* record = EPDDecode(c.fen);
    ASSERT_NE(record, nullptr) << c.fen;
    EPDRealize(record);
    EPDReleaseRecord(record);
    EXPECT_EQ(EPDIsLegal() == 1, c.legal) << c.why << ": " << c.fen;
  }
}

TEST_F(KitCore, EveryPositionOfAGameIsLegal) {
  const auto lines = ReadLines(TestDataPath("epd_kit_game.txt"));
  ASSERT_GE(lines.size(), 2u) << "fixture epd_kit_game.txt missing";
  std::istringstream moves(lines[0]);
  int plies = 0;
  for (std::string move; moves >> move; ++plies) {
    // Stops at the first move that cannot be played, as the rest of the game would be tried from
    // the wrong position.
    ASSERT_TRUE(PlayGameMove(move)) << move << " at ply " << plies;
    EXPECT_TRUE(EPDIsLegal()) << move << " at ply " << plies;
  }
  // Keeps a truncated fixture from passing after only a few checks.
  EXPECT_GT(plies, 100);
  EXPECT_EQ(EPDFetchMoveCount(), 0);  // it ends in mate
}

TEST_F(KitCore, PieceCounts) {
  // The counts are read from a shared table that this call fills from the current position.
  EPDCountPieces();
  // Indexed by kind: pawn, knight, bishop, rook, queen, king, the same for both sides at the
  // start.
  const int16 expected[6] = {8, 2, 2, 2, 1, 1};
  for (int colour = 0; colour < 2; ++colour)
    for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(EPDPieceCounts[colour][kind], expected[kind]);
}

}  // namespace
}  // namespace tolvak

// The kit's generator, execution and retraction: published perft counts through EPDEnumerate, the fixed
// generation and compaction order worked out by hand, the flags, the state changes and the fatal limits.
#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <type_traits>

#include "../board/board_test_support.h"
#include "epd_test_support.h"

namespace tolvak {
namespace {

using namespace epdtest;

// Deepest published count taken per position; the kit generates by walking its frame board, a few times
// slower than the engine, and debug and sanitizer builds are slower again.
#ifdef NDEBUG
constexpr std::uint64_t kLeafCap = 250'000;
#else
constexpr std::uint64_t kLeafCap = 25'000;
#endif

using tolvak::testing::PerftCase;

std::vector<PerftCase> LoadSuite(const std::string& file, const std::string& tag) {
  return tolvak::testing::LoadPerftSuite(file, tag, kLeafCap);
}

// The standard positions 3 to 6 with their published counts (Chess Programming Wiki, "Perft Results");
// the shared suites hold the start position and Kiwipete.
std::vector<PerftCase> PublishedCases() {
  struct Row {
    const char* name;
    const char* fen;
    std::vector<std::uint64_t> counts;
  };
  const Row rows[] = {
      {"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624}},
      {"position4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", {6, 264, 9467, 422333}},
      {"position4_mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -",
       {6, 264, 9467, 422333}},
      {"position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", {44, 1486, 62379, 2103487}},
      {"position6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
       {46, 2079, 89890, 3894594}},
  };
  std::vector<PerftCase> cases;
  for (const Row& row : rows) {
    PerftCase c{row.name, row.fen, 0, 0};
    for (std::size_t i = 0; i < row.counts.size(); ++i) {
      if (row.counts[i] <= kLeafCap) {
        c.depth = static_cast<int>(i + 1);
        c.expected = row.counts[i];
      }
    }
    cases.push_back(c);
  }
  return cases;
}

std::vector<PerftCase> AllCases() {
  auto cases = PublishedCases();
  auto suite = LoadSuite("perftsuite.epd", "suite");
  auto stress = LoadSuite("perft.epd", "stress");
  cases.insert(cases.end(), suite.begin(), suite.end());
  cases.insert(cases.end(), stress.begin(), stress.end());
  return cases;
}

class KitPerft : public ::testing::TestWithParam<PerftCase> {
 protected:
  void SetUp() override { EPDInit(); }
};

TEST_P(KitPerft, EnumerateEqualsPublishedCount) {
  const PerftCase& c = GetParam();
  EPDRecord* record = EPDDecode(FourFields(c.fen).c_str());
  ASSERT_NE(record, nullptr) << c.fen;
  EPDRealize(record);
  EPDReleaseRecord(record);
  ASSERT_TRUE(EPDIsLegal()) << c.fen;
  EXPECT_EQ(static_cast<std::uint64_t>(EPDEnumerate(static_cast<int16>(c.depth))), c.expected) << c.fen << " depth " << c.depth;
  EXPECT_EQ(EPDPlayedCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Suites, KitPerft, ::testing::ValuesIn(AllCases()),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(KitPerftSuites, StandardPositionsAreThere) {
  // The start position and Kiwipete come from the suites, each at a depth that reaches its captures,
  // castlings and promotions.
  const auto cases = AllCases();
  ASSERT_GT(cases.size(), 250u) << "perft suites missing or short";
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"}) {
    bool found = false;
    for (const auto& c : cases) found |= FourFields(c.fen) == fen && c.depth >= 2;
    EXPECT_TRUE(found) << fen;
  }
}

TEST(KitEnumerate, CountsAreSixtyFourBit) {
  // Perft 6 of Kiwipete is 8,031,647,685 and perft 7 of the start 3,195,901,860: a 32-bit count wraps.
  static_assert(std::is_same_v<decltype(EPDEnumerate(0)), std::int64_t>);
  EPDInit();
  EXPECT_EQ(EPDEnumerate(0), 1);
}

// The legal moves of 3,000 positions of random playouts, as chess.js generates them (the fixture of
// tools/oracle/legal_moves.mjs), equal the kit's list as a set.
TEST(KitLegalMoves, EqualChessJs) {
  EPDInit();
  const auto lines = ReadLines(TestDataPath("oracle_legal_moves.txt"));
  ASSERT_GE(lines.size(), 3000u) << "fixture oracle_legal_moves.txt missing or short";
  for (const std::string& line : lines) {
    const auto bar = line.find('|');
    ASSERT_NE(bar, std::string::npos) << line;
    // Not every one passes EPDIsLegal (one start has ten queens); the generator needs only the kings.
    ASSERT_TRUE(SetKitPosition(line.substr(0, bar))) << line;
    std::vector<std::string> kit;
    for (int i = 0; i < EPDCurrentList.count; ++i) kit.push_back(Coordinates(EPDCurrentList.base[i]));
    std::sort(kit.begin(), kit.end());
    std::vector<std::string> expected;
    std::istringstream in(line.substr(bar + 1));
    for (std::string move; in >> move;) expected.push_back(move);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kit, expected) << line;
  }
}

using KitGeneration = KitTest;

TEST_F(KitGeneration, StateAfterInit) {
  const int16 start[64] = {3, 1, 2, 4, 5, 2, 1, 3, 0,  0,  0,  0,  0,  0,  0,  0,
                           12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
                           12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
                           6,  6,  6,  6,  6,  6,  6,  6,  9,  7,  8,  10, 11, 8,  7,  9};
  EXPECT_EQ(std::memcmp(EPDFetchBoard(), start, sizeof(start)), 0);
  EXPECT_EQ(EPDFetchActiveColor(), 0);
  EXPECT_EQ(EPDFetchCastling(), 15);
  EXPECT_EQ(EPDFetchEpSquare(), -1);
  EXPECT_EQ(EPDFetchHalfmoveClock(), 0);
  EXPECT_EQ(EPDFetchFullmoveNumber(), 1);
  EXPECT_EQ(EPDCurrentState.king_square[0], 4);
  EXPECT_EQ(EPDCurrentState.king_square[1], 60);
  EXPECT_EQ(EPDPlayedCount, 0);
  EXPECT_EQ(EPDFetchMoveCount(), 20);
}

// Lists in generation order, each worked out by hand from the scan order (squares a1 to h8, pawn push,
// double step, captures, en passant; knight jumps and slider directions in table order; castling last).
TEST_F(KitGeneration, FixedOrder) {
  struct Case {
    const char* fen;
    const char* order;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
       "b1c3 b1a3 g1h3 g1f3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 "
       "h2h4"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
       "a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 e1f1 e1e2 e1d1 e1f2 e1d2 e1g1 e1c1 h1h2 h1h3 "
       "h1h4 h1h5 h1h6 h1h7 h1h8 h1g1 h1f1"},
      {"4k3/1P6/8/3pP3/8/8/8/4K3 w - d6",
       "e1f1 e1e2 e1d1 e1f2 e1d2 e5e6 e5d6 b7b8n b7b8b b7b8r b7b8q"},
      {"4k3/8/8/8/3Pp3/8/1p6/4K3 b - d3",
       "b2b1n b2b1b b2b1r b2b1q e4e3 e4d3 e8f8 e8d8 e8e7 e8d7 e8f7"},
      // In check from a1: pseudo-legal e1f1 e1e2 e1d1 e1f2 d2f3 d2e4 d2c4 d2b3 d2b1 d2f1; each illegal
      // move's place goes to the last move not yet removed.
      {"4k3/8/8/8/8/8/3N4/r3K3 w - -", "d2b1 e1e2 e1f2"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetKitPosition(c.fen)) << c.fen;
    EXPECT_EQ(ListCoordinates(), c.order) << c.fen;
  }
}

TEST_F(KitGeneration, InitialListFlags) {
  for (int i = 0; i < EPDFetchMoveCount(); ++i) {
    const EPDMove* move = EPDFetchMove(i);
    EXPECT_EQ(move->flags, kEPDFlagExecuted) << Coordinates(*move);
    EXPECT_EQ(move->captured, kEPDEmpty);
    EXPECT_EQ(move->special, 0);
  }
}

TEST_F(KitGeneration, Flags) {
  struct Case {
    const char* fen;
    const char* move;
    int16 flags;  // besides "executed"
  };
  const Case cases[] = {
      // After 1. f3 e5 2. g4: Qh4 mates.
      {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq -", "d8h4", kEPDFlagCheck | kEPDFlagMate},
      {"7k/5K2/8/6Q1/8/8/8/8 w - -", "g5g6", kEPDFlagStalemate},
      {"4k3/8/8/8/8/8/4K3/R6R w - -", "a1d1", kEPDFlagNeedFile},
      {"4k3/8/8/8/8/8/4K3/R6R w - -", "h1d1", kEPDFlagNeedFile},
      {"4k3/8/8/R7/8/8/4K3/R7 w - -", "a1a3", kEPDFlagNeedRank},
      {"4k3/8/8/R7/8/8/4K3/R7 w - -", "a5a3", kEPDFlagNeedRank},
      {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - -", "a1c3", kEPDFlagNeedFile | kEPDFlagNeedRank},
      // The knight on e2 is pinned: its rival move to c3 is no legal move, so none is needed.
      {"4r1k1/8/8/8/8/8/4N3/1N2K3 w - -", "b1c3", 0},
      {"4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8q", kEPDFlagCheck},
      {"4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8n", 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetKitPosition(c.fen)) << c.fen;
    const EPDMove* move = FindByCoordinates(c.move);
    ASSERT_NE(move, nullptr) << c.fen << " " << c.move;
    EXPECT_EQ(move->flags, c.flags | kEPDFlagExecuted) << c.fen << " " << c.move;
  }
}

TEST_F(KitGeneration, Castling) {
  struct Case {
    const char* fen;
    const char* move;
    bool generated;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", true},
      {"4k3/8/8/8/8/8/8/4K2R w - -", "e1g1", false},
      {"4k3/8/8/8/2b5/8/8/4K2R w K -", "e1g1", false},    // f1 attacked
      {"4k3/8/8/8/8/n7/8/R3K3 w Q -", "e1c1", true},       // only b1 attacked
      {"4k3/8/8/8/8/8/8/RN2K3 w Q -", "e1c1", false},      // b1 occupied
      {"4k3/8/8/8/8/8/8/R3K1r1 w Q -", "e1c1", false},     // in check
      {"r3k3/8/8/6B1/8/8/8/4K3 b q -", "e8c8", false},     // d8 attacked
      {"r3k3/8/N7/8/8/8/8/4K3 b q -", "e8c8", true},       // only b8 attacked
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetKitPosition(c.fen)) << c.fen;
    EXPECT_EQ(FindByCoordinates(c.move) != nullptr, c.generated) << c.fen << " " << c.move;
  }
}

TEST_F(KitGeneration, ExecuteChangesState) {
  // A double step sets the square passed over whether or not a pawn could take: the kit's own
  // convention, unlike the engine's.
  ASSERT_TRUE(SetKitPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
  EPDMove* a4 = FindByCoordinates("a2a4");
  ASSERT_NE(a4, nullptr);
  EPDCurrentList.current = a4;
  EPDExecute(a4);
  EXPECT_EQ(EPDFetchEpSquare(), SquareOf("a3"));
  EXPECT_EQ(EPDFetchHalfmoveClock(), 0);
  EXPECT_EQ(EPDFetchFullmoveNumber(), 1);
  EXPECT_EQ(EPDFetchActiveColor(), 1);
  EPDClearPlayStacks();
  EPDGenerateMoves();
  ASSERT_TRUE(PlayGameMove("g8f6"));
  EXPECT_EQ(EPDFetchEpSquare(), -1);
  EXPECT_EQ(EPDFetchHalfmoveClock(), 1);
  EXPECT_EQ(EPDFetchFullmoveNumber(), 2);

  struct Case {
    const char* fen;
    const char* move;
    int16 castling_after;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h8", kEPDCastleWQ | kEPDCastleBQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1e2", kEPDCastleBK | kEPDCastleBQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a8", kEPDCastleWK | kEPDCastleBK},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "h8h1", kEPDCastleWQ | kEPDCastleBQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", kEPDCastleWK | kEPDCastleWQ},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetKitPosition(c.fen));
    ASSERT_TRUE(PlayGameMove(c.move)) << c.move;
    EXPECT_EQ(EPDFetchCastling(), c.castling_after) << c.fen << " " << c.move;
  }
}

TEST_F(KitGeneration, EnPassantAndCastlingOnTheBoard) {
  ASSERT_TRUE(SetKitPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6"));
  EPDMove* ep = FindByCoordinates("e5d6");
  ASSERT_NE(ep, nullptr);
  EXPECT_EQ(ep->captured, kEPDEmpty);
  EXPECT_EQ(ep->special, kEPDSpecialEnPassant);
  EPDCurrentList.current = ep;
  EPDExecute(ep);
  EXPECT_EQ(EPDFetchSquare(SquareOf("d5")), kEPDEmpty);
  EXPECT_EQ(EPDFetchSquare(SquareOf("d6")), kEPDWhitePawn);
  EPDRetractMove(ep);
  EXPECT_EQ(EPDFetchSquare(SquareOf("d5")), kEPDBlackPawn);
  EXPECT_EQ(EPDFetchSquare(SquareOf("e5")), kEPDWhitePawn);
  EXPECT_EQ(EPDFetchSquare(SquareOf("d6")), kEPDEmpty);

  ASSERT_TRUE(SetKitPosition("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"));
  ASSERT_TRUE(PlayGameMove("e8c8"));
  EXPECT_EQ(EPDFetchSquare(SquareOf("c8")), kEPDBlackKing);
  EXPECT_EQ(EPDFetchSquare(SquareOf("d8")), 9);
  EXPECT_EQ(EPDFetchSquare(SquareOf("a8")), kEPDEmpty);
  EXPECT_EQ(EPDFetchSquare(SquareOf("e8")), kEPDEmpty);
  EXPECT_EQ(EPDCurrentState.king_square[1], SquareOf("c8"));
}

// Executing and retracting every move of rich positions gives back board, state, list and count.
TEST_F(KitGeneration, ExecuteRetractRestores) {
  const char* fens[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
                        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
                        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -"};
  for (const char* fen : fens) {
    ASSERT_TRUE(SetKitPosition(fen));
    int16 board[64];
    std::memcpy(board, EPDCurrentBoard, sizeof(board));
    const EPDPositionState state = EPDCurrentState;
    const EPDListFrame list = EPDCurrentList;
    std::vector<EPDMove> moves(list.base, list.base + list.count);
    for (int i = 0; i < list.count; ++i) {
      EPDMove* move = list.base + i;
      EPDCurrentList.current = move;
      EPDExecute(move);
      EPDGenerateMoves();
      EPDRetractMove(move);
      EXPECT_EQ(std::memcmp(board, EPDCurrentBoard, sizeof(board)), 0) << fen << " " << Coordinates(*move);
      EXPECT_EQ(std::memcmp(&state, &EPDCurrentState, sizeof(state)), 0) << fen;
      EXPECT_EQ(EPDCurrentList.base, list.base);
      EXPECT_EQ(EPDCurrentList.count, list.count);
      EXPECT_EQ(EPDPlayedCount, 0);
      EXPECT_TRUE(EPDMoveEqual(move, &moves[i]));
    }
  }
}

TEST_F(KitGeneration, LookupAndFlagsCopy) {
  EPDMove probe = *EPDFetchMove(3);
  probe.flags = 0;
  EXPECT_EQ(EPDFindMove(&probe), EPDCurrentList.base + 3);
  EPDCopyMoveFlags(&probe);
  EXPECT_EQ(probe.flags, kEPDFlagExecuted);
  probe.captured = 3;  // no such move
  EXPECT_EQ(EPDFindMove(&probe), nullptr);
  const EPDMove* first = EPDFetchMove(0);
  const EPDMove* second = EPDFetchMove(1);
  EXPECT_EQ(first, second);  // one shared buffer
}

TEST_F(KitGeneration, PlayedMovesNestAndClear) {
  ASSERT_TRUE(PlayGameMove("e2e4"));
  EPDExecuteUpdate(FindByCoordinates("e7e5"));
  EPDGenerateMoves();
  EPDExecuteUpdate(FindByCoordinates("g1f3"));
  EXPECT_EQ(EPDPlayedCount, 2);
  EPDRetractLast();
  EXPECT_EQ(EPDPlayedCount, 1);
  EXPECT_NE(FindByCoordinates("g1f3"), nullptr);  // the list of the position after e5 is back
  EPDRetractAll();
  EXPECT_EQ(EPDPlayedCount, 0);
  EXPECT_EQ(EPDFetchSquare(SquareOf("e4")), kEPDWhitePawn);
  EXPECT_EQ(EPDFetchSquare(SquareOf("e5")), kEPDEmpty);
  EXPECT_EQ(EPDFetchActiveColor(), 1);
}

using KitFatal = KitTest;

TEST_F(KitFatal, TextsAndExitStatus) {
  EXPECT_EXIT(EPDFatalError("EPDMemoryGrab"), ::testing::ExitedWithCode(1),
              "^EPD Fatal error: EPDMemoryGrab\\.\n$");
  EXPECT_EXIT(EPDSwitchFault("EPDEncode"), ::testing::ExitedWithCode(1),
              "^Switch fault detected\\.\nEPD Fatal error: EPDEncode\\.\n$");
}

TEST_F(KitFatal, ExecuteUpdateOfAMoveNotInTheList) {
  EPDMove move = *EPDFetchMove(0);
  move.captured = 0;
  EXPECT_EXIT(EPDExecuteUpdate(&move), ::testing::ExitedWithCode(1),
              "EPD Fatal error: EPDExecuteUpdate: can't find move\\.");
}

// Knights shuttle b1-c3 and b8-c6 on pseudo-legal lists until the played-move stack is full.
void ShuttleKnights(int plies) {
  const char* shuttle[4] = {"b1c3", "b8c6", "c3b1", "c6b8"};
  for (int i = 0; i < plies; ++i) {
    EPDGeneratePL();
    EPDMove* move = FindByCoordinates(shuttle[i % 4]);
    if (move == nullptr) std::abort();
    EPDCurrentList.current = move;
    EPDExecute(move);
  }
}

TEST_F(KitFatal, PlayedMoveHistoryOverflow) {
  ShuttleKnights(kEPDMaxPlayed);
  EXPECT_EQ(EPDPlayedCount, kEPDMaxPlayed);
  EPDGeneratePL();
  EXPECT_EXIT(EPDExecute(EPDCurrentList.base), ::testing::ExitedWithCode(1),
              "EPD Fatal error: EPDExecute: played move history overflow\\.");
  EPDRetractAll();
}

TEST_F(KitFatal, MoveTreeLimit) {
  // Three queens a side make long lists; the kings shuttle until a list would start past the limit.
  ASSERT_TRUE(SetKitPosition("3qk3/3q4/3q4/8/8/3Q4/3Q4/3QK3 w - -"));
  auto run = [] {
    const char* shuttle[4] = {"e1f1", "e8f8", "f1e1", "f8e8"};
    for (int i = 0; i < kEPDMaxPlayed; ++i) {
      EPDGeneratePL();
      EPDMove* move = FindByCoordinates(shuttle[i % 4]);
      if (move == nullptr) std::abort();
      EPDCurrentList.current = move;
      EPDExecute(move);
    }
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1),
              "EPD Fatal error: EPDGeneratePL: move tree size safety limit exceeded\\.");
}

}  // namespace
}  // namespace tolvak

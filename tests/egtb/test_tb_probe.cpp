// The probe over generated three-man tables (plain and compressed, 8- and 16-bit entries), against the
// retrograde solver; colour exchange, symmetric tables, en passant, the kppkp entries the files do not
// hold, the value conversions, the cache turned off and positions no table can hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/game_state.h"
#include "egtb/block_cache.h"
#include "egtb/catalogue.h"
#include "egtb/probe.h"
#include "egtb/registration.h"
#include "tests/egtb/tb_files_fixture.h"
#include "tests/egtb/tb_retrograde.h"

namespace tolvak::tbtest {
namespace {

TEST(TbValueConversions, BytesWordsAndScores) {
  struct Row {
    int byte, value;
  };
  // 8-bit entries: 0 draw, 1..126 a win in 127 - g, 127 unknown, -1..-126 a loss in 126 + g, -127 a loss
  // in 126, -128 a win in 127.
  for (Row r : {Row{0, 0}, Row{1, 32641}, Row{126, 32766}, Row{127, 32767}, Row{-1, -32641}, Row{-126, -32766},
                Row{-127, -32640}, Row{-128, 32640}})
    EXPECT_EQ(TbByteToValue(r.byte), r.value) << r.byte;
  // Scores: a win in n moves 32768 - 2n, a loss in n moves -(32768 - 2n), a draw the side's draw score.
  EXPECT_EQ(TbValueToScore(TbByteToValue(126), 7), 32766);
  EXPECT_EQ(TbValueToScore(TbByteToValue(-126), 7), -32768);
  EXPECT_EQ(TbValueToScore(TbByteToValue(0), 7), 7);
  EXPECT_EQ(TbValueToScore(TbByteToValue(-128), 0), 32768 - 2 * 127);
  EXPECT_EQ(TbValueToScore(TbByteToValue(-127), 0), -(32768 - 2 * 126));
  // 16-bit entries, low byte first: 0x02 0x80 is -32766 (mated), 0xFF 0x7F unknown.
  EXPECT_EQ(TbWordToValue(0x02, 0x80), -32766);
  EXPECT_EQ(TbValueToScore(TbWordToValue(0x02, 0x80), 0), -32768);
  EXPECT_EQ(TbWordToValue(0xFF, 0x7F), 32767);
  EXPECT_EQ(TbWordToValue(0x10, 0x7F), 32528);
  // kppkp's special entries: a loss in 127 moves scores -32514.
  EXPECT_EQ(TbValueToScore(kTbKppkpSpecialValue, 0), -32514);
}

class TbProbeTest : public TbFilesTest {
 protected:
  // Every step-th legal position of the tables with the strong side white and black, both sides to move:
  // the probe's score against the solver's value. Returns the number of positions compared.
  int CompareWithSolver(const std::vector<int>& kinds, int step) {
    const ThreeManSolver& solver = Solver();
    int compared = 0, shown = 0;
    long long n = 0;
    for (int kind : kinds)
      for (int wtm = 0; wtm < 2; ++wtm)
        for (int strong = 0; strong < 2; ++strong)
          for (int a = 0; a < 64; ++a)
            for (int b = 0; b < 64; ++b)
              for (int m = 0; m < 64; ++m) {
                if (n++ % step) continue;
                // strong 0: white K a, black K b, white man m; strong 1: black man m.
                const int v = strong ? solver.ValueBlackStrong(kind, a, b, m, wtm) : solver.Value(kind, a, b, m, wtm);
                if (v == kSolverIllegal) continue;
                Place(a, b, {{m, strong ? -kind : kind}}, wtm);
                int score = 123456;
                const int found = Probe(wtm, &score);
                ++compared;
                const int expected = TbValueToScore(v, DrawScore[wtm]);
                if ((!found || score != expected) && shown++ < 5)
                  ADD_FAILURE() << "kind " << kind << " wtm " << wtm << " strong " << strong << " K" << a << " k" << b
                                << " man " << m << ": found " << found << " score " << score << " expected "
                                << expected;
              }
    return compared;
  }
};

TEST_F(TbProbeTest, PlainAndCompressedTablesAgreeWithTheSolver) {
  DrawScore[0] = -3;  // the side to move's draw score, black
  DrawScore[1] = 5;
  for (const char* form : {"plain", "emd"}) {
    SCOPED_TRACE(form);
    const std::string dir = NewDir(form);
    WriteAll(dir, {"kqk", "krk", "kpk", "kbk", "knk"}, form);
    ASSERT_EQ(Enable(dir), 3);
    EXPECT_GT(CompareWithSolver({5, 4, 1, 3}, 7), 50000);
    TbCacheInitialize(nullptr, 0);
    TbInitialize(nullptr);
  }
}

TEST_F(TbProbeTest, ValuesAreTheBestOverTheLegalMoves) {
  // Through the engine's own move generator: a position's score is the best negated score of its moves
  // (one move nearer a mate: 2 less for a win), a capture of the last man a draw.
  DrawScore[0] = DrawScore[1] = 0;
  const std::string dir = NewDir("plain");
  WriteAll(dir, {"kqk", "krk", "kpk", "kbk", "knk"}, "plain");
  ASSERT_EQ(Enable(dir), 3);
  SearchBlock* b = block_.get();
  int checked = 0;
  for (int kind : {5, 4, 1})
    for (int i = 0; i < 64 * 64 * 64 * 2; i += 97) {
      const int wtm = i & 1, wk = (i >> 1) & 63, bk = (i >> 7) & 63, man = (i >> 13) & 63;
      if (Solver().Value(kind, wk, bk, man, wtm) == kSolverIllegal) continue;
      Place(wk, bk, {{man, kind}}, wtm);
      int score;
      ASSERT_TRUE(Probe(wtm, &score));
      Move list[kMaxMovesPerPosition];
      Move* end = GenerateNonCaptures(b, 1, wtm, GenerateCaptures(b, 1, wtm, list));
      int best = -100000;
      for (Move* m = list; m < end; ++m) {
        MakeMove(b, 1, *m, wtm);
        if (!SquareAttacked(b, b->pos.king_square[wtm], wtm ^ 1)) {
          int child = 0;
          if (b->pos.TotalAllPieces > 2) {
            ASSERT_TRUE(Probe(wtm ^ 1, &child, 2)) << "move " << *m;
          }
          best = std::max(best, -child);
        }
        UnmakeMove(b, 1, *m, wtm);
      }
      if (best == -100000) continue;  // mate or stalemate: no move to compare with
      EXPECT_EQ(score, best > 0 ? best - 2 : best) << "kind " << kind << " i " << i;
      ++checked;
    }
  EXPECT_GT(checked, 3000);
}

TEST_F(TbProbeTest, SixteenBitEntriesOfASixManTable) {
  // krnknn has 16-bit entries; plain 16-bit files are not length-checked, so a short sparse file will do.
  const int id = RowByName("krnknn");
  ASSERT_TRUE(TablebaseDescriptors[id].flags & kTbFlag16Bit);
  TbManList white{}, black{};
  white.square[kTbSlotKing] = Sq("a1");
  white.square[kTbFirstSlot[kRook]] = Sq("d4");
  white.square[kTbFirstSlot[kKnight]] = Sq("c6");
  black.square[kTbSlotKing] = Sq("h8");
  black.square[kTbFirstSlot[kKnight]] = Sq("g3");  // highest square first
  black.square[kTbFirstSlot[kKnight] + 1] = Sq("b2");
  const std::uint64_t index = TablebaseDescriptors[id].index_function[0](white, black, kTbNoEnPassant, 0);
  const std::string dir = NewDir("six");
  WriteSparse(dir + "/krnknn.nbw", 2 * index + 2, {{2 * index, 0x02}, {2 * index + 1, 0x80}});
  ASSERT_EQ(Enable(dir), 6);
  Place(Sq("a1"), Sq("h8"), {{Sq("d4"), kRook}, {Sq("c6"), kKnight}, {Sq("g3"), -kKnight}, {Sq("b2"), -kKnight}}, 1);
  int score = 0;
  ASSERT_TRUE(Probe(1, &score));
  EXPECT_EQ(score, -32768);
  WriteSparse(dir + "/krnknn.nbw", 2 * index + 2, {{2 * index, 0x10}, {2 * index + 1, 0x7F}});
  TbCacheReset();  // forget the block read before
  ASSERT_TRUE(Probe(1, &score));
  EXPECT_EQ(score, 2 * 32528 - 32766);
  WriteSparse(dir + "/krnknn.nbw", 2 * index + 2, {{2 * index, 0xFF}, {2 * index + 1, 0x7F}});
  TbCacheReset();
  score = 99;
  EXPECT_FALSE(Probe(1, &score));
  EXPECT_EQ(score, 99);  // untouched
  // Black to move has no file.
  EXPECT_FALSE(Probe(0, &score));
}

TEST_F(TbProbeTest, EightBitEntriesReadAsTheirSixteenBitForm) {
  // The solver's kqk file through TbReadValue, entry by entry against the same values widened to 16 bits.
  const std::string narrow = NewDir("narrow");
  WriteTable(narrow, "kqk", 0, "plain");
  ASSERT_EQ(Enable(narrow), 3);
  const int id = RowByName("kqk");
  std::vector<int> values;
  for (std::uint64_t i = 0; i < TablebaseDescriptors[id].entries[0]; i += 11) values.push_back(TbReadValue(id, 0, i));
  std::string error;
  const std::vector<std::uint8_t> bytes = Widen(PlainThreeManTable("kqk", 0, &error));
  std::size_t k = 0;
  for (std::uint64_t i = 0; i < TablebaseDescriptors[id].entries[0]; i += 11, ++k) {
    const int expected = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    ASSERT_EQ(values[k], expected) << i;
  }
}

TEST_F(TbProbeTest, SymmetricTableReadsTheWhiteToMoveFileWithTheBlackIndex) {
  const int id = RowByName("knkn");
  ASSERT_TRUE(TablebaseDescriptors[id].flags & kTbFlagSymmetric);
  TbManList white{}, black{};
  white.square[kTbSlotKing] = Sq("b1");
  white.square[kTbFirstSlot[kKnight]] = Sq("e4");
  black.square[kTbSlotKing] = Sq("g7");
  black.square[kTbFirstSlot[kKnight]] = Sq("c7");
  const std::uint64_t i0 = TablebaseDescriptors[id].index_function[0](white, black, kTbNoEnPassant, 0);
  const std::uint64_t i1 = TablebaseDescriptors[id].index_function[1](white, black, kTbNoEnPassant, 0);
  ASSERT_NE(i0, i1);
  const std::string dir = NewDir("sym");
  WriteSparse(dir + "/knkn.nbw", TablebaseDescriptors[id].entries[0], {{i0, 100}, {i1, static_cast<std::uint8_t>(-50)}});
  ASSERT_EQ(Enable(dir), 4);
  Place(Sq("b1"), Sq("g7"), {{Sq("e4"), kKnight}, {Sq("c7"), -kKnight}}, 1);
  int score;
  ASSERT_TRUE(Probe(1, &score));
  EXPECT_EQ(score, TbValueToScore(TbByteToValue(100), 0));
  ASSERT_TRUE(Probe(0, &score));
  EXPECT_EQ(score, TbValueToScore(TbByteToValue(-50), 0));
}

TEST_F(TbProbeTest, EnPassantSquareReachesTheIndexFunction) {
  // kpkp is always probed with the colours exchanged (its leaf is negative): white to move reads side 1.
  const int id = RowByName("kpkp");
  Place(Sq("f4"), Sq("h8"), {{Sq("e5"), kPawn}, {Sq("d5"), -kPawn}}, 1, Sq("d6"));
  TbManList white{}, black{};
  white.square[kTbSlotKing] = Sq("f4");
  white.square[0] = Sq("e5");
  black.square[kTbSlotKing] = Sq("h8");
  black.square[0] = Sq("d5");
  const std::uint64_t with_ep = TablebaseDescriptors[id].index_function[1](black, white, Sq("d6"), 1);
  const std::uint64_t without = TablebaseDescriptors[id].index_function[1](black, white, kTbNoEnPassant, 1);
  ASSERT_NE(with_ep, without);
  const std::string dir = NewDir("kpkp");
  WriteSparse(dir + "/kpkp.nbb", TablebaseDescriptors[id].entries[1], {{with_ep, 5}, {without, 9}});
  ASSERT_EQ(Enable(dir), 4);
  const std::int32_t counts[10] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(TbLookupMaterial(counts), -id);
  int score;
  ASSERT_TRUE(Probe(1, &score));
  EXPECT_EQ(score, TbValueToScore(TbByteToValue(5), 0));
  Place(Sq("f4"), Sq("h8"), {{Sq("e5"), kPawn}, {Sq("d5"), -kPawn}}, 1, 0);
  ASSERT_TRUE(Probe(1, &score));
  EXPECT_EQ(score, TbValueToScore(TbByteToValue(9), 0));
  // Black to move would read kpkp.nbw, which is not there.
  EXPECT_FALSE(Probe(0, &score));
}

TEST_F(TbProbeTest, KppkpSpecialEntriesIgnoreTheFile) {
  const int id = kTbKppkpRow;
  ASSERT_STREQ(TablebaseDescriptors[id].name, "kppkp");
  const std::string dir = NewDir("kppkp");
  std::vector<std::pair<std::uint64_t, std::uint8_t>> marks;
  for (std::uint64_t i : kTbKppkpSpecialIndices) marks.push_back({i, 42});
  marks.push_back({56802427, 42});
  WriteSparse(dir + "/kppkp.nbb", TablebaseDescriptors[id].entries[1], marks);
  ASSERT_EQ(Enable(dir), 5);
  for (std::uint64_t i : kTbKppkpSpecialIndices) EXPECT_EQ(TbReadValue(id, 1, i), -32639) << i;
  EXPECT_EQ(TbReadValue(id, 1, 56802427), TbByteToValue(42));
  EXPECT_EQ(TbReadValue(id, 0, 56802428), 32767);  // side 0 has no file
}

TEST_F(TbProbeTest, CacheOffMeansNoValue) {
  const std::string dir = NewDir("plain");
  WriteAll(dir, {"kqk"}, "plain");
  ASSERT_EQ(Enable(dir, 8259), 3);
  Place(Sq("a1"), Sq("e5"), {{Sq("d1"), kQueen}}, 1);
  int score = 77;
  EXPECT_FALSE(Probe(1, &score));
  EXPECT_EQ(score, 77);
  TbCacheInitialize(area_.data(), 0);
  EXPECT_FALSE(Probe(1, &score));
}

TEST_F(TbProbeTest, MoreThanThreeMenOfAKindOrMoreThanSixMenAreNoTable) {
  // Five queens can come from the game root; the lists have three slots per kind (regression: the men
  // were collected before the count was known and the fourth queen was written past the list).
  const std::string dir = NewDir("plain");
  WriteAll(dir, {"kqk"}, "plain");
  ASSERT_EQ(Enable(dir), 3);
  int score = 5;
  Place(Sq("a1"), Sq("h8"),
        {{Sq("b3"), kQueen}, {Sq("c3"), kQueen}, {Sq("d3"), kQueen}, {Sq("e3"), kQueen}, {Sq("f3"), kQueen}}, 1);
  EXPECT_FALSE(Probe(1, &score));
  Place(Sq("a1"), Sq("h8"), {{Sq("b3"), kKnight}, {Sq("c3"), kKnight}, {Sq("d3"), kKnight}, {Sq("e3"), kKnight}}, 0);
  EXPECT_FALSE(Probe(0, &score));
  Place(Sq("a1"), Sq("h8"),
        {{Sq("b3"), kPawn}, {Sq("c3"), kPawn}, {Sq("d3"), kPawn}, {Sq("b6"), -kPawn}, {Sq("c6"), -kPawn}}, 0);
  EXPECT_FALSE(Probe(0, &score));  // seven men
  EXPECT_EQ(score, 5);
}

}  // namespace
}  // namespace tolvak::tbtest

// The start-up tables against hand-checked figures of the index layout.
#include <gtest/gtest.h>

#include "egtb/enumerations.h"
#include "tb_test_support.h"

namespace tolvak::tbtest {
namespace {

// Builds the start-up tables and compares them with fixed figures in the order the index is
// composed: squares a man may take for a king's square, group totals summed over all king pairs,
// offsets at which each pair begins, and the numbering of the pairs. Everything reads the global
// tables, so TbInitEnumerations must run first.
TEST(TbStartupTables, EnumerationsOffsetsAndPairs) {
  TbInitEnumerations();
  TbInitEnumerations();  // a second call changes nothing
  // Enumeration counts for kings on a1, b1, d1, b2, d4, e5, a8, h8.
  const char* kings[] = {"a1", "b1", "d1", "b2", "d4", "e5", "a8", "h8"};
  // Rows are kinds 0 to 5, columns the king squares above. Kinds 0 and 1 start from the 48 squares
  // of ranks 2 to 7, the others from 64. For d4, kind 1 loses d4, c3 and e3, giving 45; kind 2
  // loses d4 and eight knight squares, giving 55. Kinds 3 to 5 lose only adjacent squares, so a
  // queen near a1 has 64 - 1 - 3 = 60.
  const int kCounts[6][8] = {{48, 48, 48, 47, 47, 47, 48, 48}, {48, 48, 48, 47, 45, 45, 47, 47},
                             {61, 60, 59, 59, 55, 55, 61, 61}, {62, 61, 61, 59, 59, 59, 62, 62},
                             {61, 60, 60, 59, 59, 59, 61, 61}, {60, 58, 58, 55, 55, 55, 60, 60}};
  for (int kind = 0; kind < 6; ++kind)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(TbEnumerationCounts[kind][Square(kings[i])], kCounts[kind][i]) << kind << kings[i];
  // avail: a pawn with the other king on d4 has 45 squares, 44 with the own king on a4 (enumerated).
  EXPECT_EQ(TbEnumerationCounts[1][Square("d4")] - (TbSquareEnumerations[1][Square("d4") * 64 + Square("a4")] != 255), 44);
  // 255 marks a square without a number; d1 gets it because no pawn can stand on rank 1.
  EXPECT_EQ(TbSquareEnumerations[1][Square("d4") * 64 + Square("d1")], 255);

  // Kinds of up to three men, with -1 for an unused place. Different kinds multiply their square
  // counts per king pair, while n squares shared by two like men give n * (n - 1) / 2.
  struct Total {
    bool pawnless;
    int a, b, c;
    std::int32_t total;
  };
  const Total kTotals[] = {
      {false, 0, -1, -1, 84012},     {false, 1, -1, -1, 81664},    {false, 2, -1, -1, 102748},
      {false, 3, -1, -1, 106500},    {false, 4, -1, -1, 105684},   {false, 5, -1, -1, 100212},
      {true, 2, -1, -1, 26282},      {true, 3, -1, -1, 27243},     {true, 4, -1, -1, 27036},
      {true, 5, -1, -1, 25635},      {false, 1, 1, -1, 1806671},   {false, 0, 0, -1, 1912372},
      {false, 2, 1, -1, 4648581},    {false, 2, 2, -1, 2874826},   {false, 3, 1, -1, 4817128},
      {false, 3, 2, -1, 6062284},    {false, 3, 3, -1, 3087990},   {false, 4, 1, -1, 4779624},
      {false, 4, 2, -1, 6014436},    {false, 4, 3, -1, 6233400},   {false, 4, 4, -1, 3039726},
      {false, 5, 1, -1, 4533584},    {false, 5, 2, -1, 5706344},   {false, 5, 3, -1, 5912880},
      {false, 5, 4, -1, 5866128},    {false, 5, 5, -1, 2732826},   {true, 2, 2, -1, 735304},
      {true, 3, 2, -1, 1550621},     {true, 5, 4, -1, 1500642},    {true, 5, 5, -1, 699072},
      {false, 0, 0, 0, 28388716},    {false, 1, 1, 1, 26061704},   {true, 4, 3, 2, 90787360},
      {true, 5, 5, 5, 12489057},     {true, 2, 2, 2, 13486227},    {true, 3, 2, 2, 43406296},
      {true, 3, 3, 2, 44983620},     {true, 3, 3, 3, 15010230},    {true, 4, 2, 2, 43056199},
      {true, 4, 3, 3, 46242090},     {true, 4, 4, 2, 44265261},    {true, 4, 4, 3, 45873720},
      {true, 4, 4, 4, 14654106},     {true, 5, 2, 2, 40873647},    {true, 5, 3, 3, 43879680},
      {true, 5, 4, 4, 43177698},     {true, 5, 5, 2, 39840787},    {true, 5, 5, 3, 41270973},
      {true, 5, 5, 4, 40936806},     {true, 5, 3, 2, 86166719},    {true, 5, 4, 2, 85470663},
      {true, 5, 4, 3, 88558020},
  };
  for (const Total& t : kTotals) {
    const int slot = TbGroupSlot(t.pawnless, t.a, t.b, t.c);
    // A negative slot would index in front of TbGroupTotals, so the test stops here.
    ASSERT_GE(slot, 0);
    EXPECT_EQ(TbGroupTotals[slot], t.total) << (t.pawnless ? "N" : "P") << t.a << t.b << t.c;
  }
  // Tries every combination, unused places included; those without a group return a negative slot
  // and add nothing.
  int slots = 0;
  for (int a = 0; a <= 5; ++a)
    for (int b = -1; b <= 5; ++b)
      for (int c = -1; c <= 5; ++c) slots += (TbGroupSlot(false, a, b, c) >= 0) + (TbGroupSlot(true, a, b, c) >= 0);
  EXPECT_EQ(slots, 92);
  EXPECT_EQ(slots, kTbGroupCount);

  const int p1 = TbGroupSlot(false, 1), n4 = TbGroupSlot(true, 4);
  // Each step is the number of squares left for the previous king pair. For a1-c1, kind 4 has 64 -
  // 1 - 3 = 60 squares around c1, less a1 for the own king: 59.
  const std::int32_t kFirstP1[] = {0, 48, 96, 144, 192}, kFirstN4[] = {0, 59, 118, 177, 236};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(TbGroupOffsets[p1][i], kFirstP1[i]);
    EXPECT_EQ(TbGroupOffsets[n4][i], kFirstN4[i]);
  }
  // Pair anchors: a1-c1 is 0, then a1-d1 ... a1-h1, a1-c2; the last pairs are d8-h8 and d4-h8.
  auto pawn_pair = [](const char* a, const char* b) { return KingPairIndexPawn[Square(a) * 64 + Square(b)]; };
  auto pawnless_pair = [](const char* a, const char* b) { return KingPairIndexPawnless[Square(a) * 64 + Square(b)]; };
  EXPECT_EQ(pawn_pair("a1", "c1"), 0);
  // With a1 fixed, b1 is adjacent and gets no number, so c1 to h1 take 0 to 5. On the next rank a2
  // and b2 are adjacent too, which makes c2 number 6.
  EXPECT_EQ(pawn_pair("a1", "h1"), 5);
  EXPECT_EQ(pawn_pair("a1", "c2"), 6);
  EXPECT_EQ(pawn_pair("d8", "h8"), 1805);
  EXPECT_EQ(pawnless_pair("a1", "c1"), 0);
  EXPECT_EQ(pawnless_pair("d4", "h8"), 461);
  EXPECT_EQ(pawn_pair("e1", "a8"), kTbNoPair);  // king of the side to move on file e
  EXPECT_EQ(pawn_pair("a1", "b2"), kTbNoPair);  // adjacent
  EXPECT_EQ(pawnless_pair("b2", "a3"), kTbNoPair);  // above the diagonal with the king on it
  EXPECT_EQ(pawnless_pair("b2", "c1"), kTbNoPair);  // adjacent
  EXPECT_NE(pawnless_pair("b2", "d1"), kTbNoPair);
  // Counting the numbered entries among all 64 * 64 catches pairs wrongly admitted or left out
  // between the anchors.
  int pawn_pairs = 0, pawnless_pairs = 0;
  for (int i = 0; i < 4096; ++i) {
    pawn_pairs += KingPairIndexPawn[i] != kTbNoPair;
    pawnless_pairs += KingPairIndexPawnless[i] != kTbNoPair;
  }
  EXPECT_EQ(pawn_pairs, kTbPawnPairs);
  EXPECT_EQ(pawnless_pairs, kTbPawnlessPairs);
}

}  // namespace
}  // namespace tolvak::tbtest

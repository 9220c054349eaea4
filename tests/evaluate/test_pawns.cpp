// Pawn structure, passed pawns, pawn races and the pawn hash, against values worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "eval_test_support.h"
#include "evaluate/evaluate.h"
#include "evaluate/pawn_hash.h"
#include "evaluate/personality.h"
#include "search/transref.h"

namespace tolvak {
namespace {

using testing::LoadEval;

struct Sums {
  int mg, eg;
};

// One colour's structure terms on an emptied entry.
Sums PawnTerms(SearchBlock* b, int c) {
  b->pawn_score.score_mg = b->pawn_score.score_eg = 0;
  EvaluatePawns(b, c);
  return {b->pawn_score.score_mg, b->pawn_score.score_eg};
}

// Both colours' structure, then one routine's change of the block sums.
template <class F>
Sums BlockTerms(SearchBlock* b, F&& run) {
  PawnTerms(b, kBlack);
  PawnTerms(b, kWhite);
  b->all_pawns = b->pos.piece_boards[0][kPawn] | b->pos.piece_boards[1][kPawn];
  b->score_mg = b->score_eg = 0;
  run();
  return {b->score_mg, b->score_eg};
}

TEST(PawnStructure, StructureTerms) {
  struct Case {
    const char* fen;
    int mg, eg;  // White's terms
  } cases[] = {
      // Isolated d4 on a file without black pawns: table 13, then 18 + 9 and 21 + 10.
      {"4k3/8/8/8/3P4/8/8/4K3 w - -", 13 - 27, 13 - 31},
      // Two isolated pawns on one file pay twice and no doubled penalty (tables 13 and -12).
      {"4k3/8/8/8/3P4/8/3P4/4K3 w - -", 1 - 54, 1 - 62},
      // Backward d3 (c5 and e5 take d4): 8 + 4 and 18; both pawns form a duo (4, 8 each).
      {"4k3/8/8/2p1p3/4P3/3P4/8/4K3 w - -", 10 - 12 + 4 + 13 + 4, 10 - 18 + 8 + 13 + 8},
      // Doubled c-pawns next to b2: 5 and 6 for each, duos for all three.
      {"4k3/8/8/8/8/2P5/1PP5/4K3 w - -", 4 + (4 - 5) + (1 - 5 + 4), 8 + (8 - 6) + (1 - 6 + 8)},
      // A candidate: c4 supported by b4 against b6 alone (rank 4: 8 and 16), plus the tables and duos.
      {"4k3/8/1p6/8/1PP5/8/8/4K3 w - -", 3 + 4 + 3 + 4 + 8, 3 + 8 + 3 + 8 + 16},
  };
  for (const Case& c : cases) {
    auto e = LoadEval(c.fen);
    Sums s = PawnTerms(e.block.get(), kWhite);
    EXPECT_EQ(s.mg, c.mg) << c.fen;
    EXPECT_EQ(s.eg, c.eg) << c.fen;
  }
  // The same structure seen by Black scores the same with the opposite sign.
  auto e = LoadEval("4k3/3p4/8/3p4/8/8/8/4K3 b - -");
  Sums s = PawnTerms(e.block.get(), kBlack);
  EXPECT_EQ(s.mg, -(1 - 54));
  EXPECT_EQ(s.eg, -(1 - 62));
}

TEST(PawnStructure, HiddenPassedPawn) {
  struct Case {
    const char* fen;
    bool bonus;
  } cases[] = {
      {"4k3/3p4/3P4/4P3/8/8/8/4K3 w - -", true},    // d6 blocked, e5 behind it toward h
      {"4k3/3p4/3P4/2P5/8/8/8/4K3 w - -", true},    // c5 behind it toward a
      {"4k3/3p1p2/3P4/4P3/8/8/8/4K3 w - -", false},  // f7 guards the way
      {"4k3/3p4/3P4/8/4P3/8/8/4K3 w - -", false},   // nothing one rank behind
  };
  for (const Case& c : cases) {
    auto e = LoadEval(c.fen);
    HiddenPassedPawn[0] = 100;
    HiddenPassedPawn[1] = 200;
    Sums with = PawnTerms(e.block.get(), kWhite);
    HiddenPassedPawn[0] = HiddenPassedPawn[1] = 0;
    Sums without = PawnTerms(e.block.get(), kWhite);
    HiddenPassedPawn[0] = 0;
    HiddenPassedPawn[1] = 40;
    EXPECT_EQ(with.mg - without.mg, c.bonus ? 100 : 0) << c.fen;
    EXPECT_EQ(with.eg - without.eg, c.bonus ? 200 : 0) << c.fen;
  }
}

TEST(PawnStructure, ShelterCounts) {
  struct Case {
    const char* fen;
    int king_side;  // White's count for files f-h
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/6K1 w - -", 0},
      {"6k1/5ppp/8/8/8/8/5P1P/6K1 w - -", 4},  // no g-pawn: half-open 4
      {"6k1/5ppp/8/8/8/6P1/5P1P/6K1 w - -", 1},
      {"6k1/8/8/8/8/8/5PPP/6K1 w - -", 5},     // halves of the half-open values: 1 + 2 + 2
      {"6k1/8/8/8/8/8/8/6K1 w - -", 4 + 5 + 6},  // all open
      {"6k1/8/8/8/8/6p1/5PPP/6K1 w - -", 1 + 3 + 2},  // storm: a black pawn on rank 3 costs 3
  };
  for (const Case& c : cases) {
    auto e = LoadEval(c.fen);
    PawnTerms(e.block.get(), kWhite);
    EXPECT_EQ(e.block->pawn_score.shelter[0][kWhite], c.king_side) << c.fen;
  }
  // Both colours' counts land in their own column; Black's intact g-h shelter is 0 as well.
  auto e = LoadEval("6k1/5ppp/8/8/8/8/5PPP/6K1 w - -");
  PawnTerms(e.block.get(), kBlack);
  EXPECT_EQ(e.block->pawn_score.shelter[0][kBlack], 0);
}

TEST(PassedPawns, Values) {
  struct Case {
    const char* fen;
    int mg, eg;
  } cases[] = {
      // e7, nothing ahead, no rooks, not connected: 200 and 220 - 31 x (2 - 7). Black's d5 and f5 keep
      // it from counting as an outside passer.
      {"8/4P3/6K1/3p1p2/8/8/8/k7 w - -", 200, 220 + 31 * 5},
      // e4 blocked by a knight: (200 - 95) x 15 / 100 and (220 - 95) x 15 / 100; kings 4 and 4 from e5.
      {"8/p6p/8/4n3/4P3/8/8/K6k w - -", 15, 18},
      // A rook behind it adds 20 and 60: 125 x 15 / 100, 185 x 15 / 100 - 2 x (4 - 3).
      {"8/p6p/8/4n3/4P3/8/7k/K3R3 w - -", 18, 27 - 2},
      // An outside passer on the a-file against pawns on d and e: 20 and 60 besides the base (rank 3).
      {"4k3/8/8/3pp3/8/P7/8/4K3 w - -", 200 * 3 / 100 + 20, 220 * 3 / 100 - 0 + 60},
  };
  for (const Case& c : cases) {
    auto e = LoadEval(c.fen);
    SearchBlock* b = e.block.get();
    Sums s = BlockTerms(b, [b] { EvaluatePassedPawns(b, kWhite); });
    EXPECT_EQ(s.mg, c.mg) << c.fen;
    EXPECT_EQ(s.eg, c.eg) << c.fen;
  }
}

TEST(PassedPawns, Races) {
  struct Case {
    const char* fen;
    int eg;
  } cases[] = {
      // a2 against a king outside its square: 6 - 1 moves, 525 + 50 - 50.
      {"7k/8/8/8/8/8/P7/4K3 w - -", 525},
      // The king in front of its a-pawn: never unstoppable.
      {"7k/8/8/8/8/K7/P7/8 w - -", 0},
      // King and pawn against king, the king on the sixth ahead of its pawn: 525, and nothing more.
      {"8/8/3K4/4P3/8/8/8/k7 w - -", 525},
      // The same for Black.
      {"K7/8/8/8/4p3/3k4/8/8 b - -", -525},
      // The defending king inside the square: no award.
      {"8/8/8/8/8/2k5/P7/4K3 w - -", 0},
  };
  for (const Case& c : cases) {
    auto e = LoadEval(c.fen);
    SearchBlock* b = e.block.get();
    Sums s = BlockTerms(b, [&] { EvaluatePassedPawnRaces(b, e.wtm); });
    EXPECT_EQ(s.eg, c.eg) << c.fen;
    EXPECT_EQ(s.mg, 0);
  }
}

TEST(PassedPawns, SquareParityTest) {
  constexpr int e5 = 36, e7 = 52, d8 = 59, c6 = 42;
  EXPECT_EQ(SquareParityTest(0, e5, e7), 1);
  EXPECT_EQ(SquareParityTest(0, e5, d8), 0);
  EXPECT_EQ(SquareParityTest(1, e5, d8), 1);
  EXPECT_EQ(SquareParityTest(0, e5, c6), 1);
  EXPECT_EQ(SquareParityTest(1, e5, c6), 1);
}

std::vector<std::string> FixtureLines(int count) {
  std::ifstream in(std::string(TOLVAK_TEST_DATA) + "/eval_symmetry.epd");
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < static_cast<std::size_t>(count) && std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A structure taken from the table gives what a recomputation gives.
TEST(PawnHash, HitEqualsRecomputation) {
  for (const std::string& fen : FixtureLines(400)) {
    auto e = LoadEval(fen);
    SearchBlock* b = e.block.get();
    ClearHashTables();
    b->pawn_score.key = 0;
    const int computed = EvaluatePosition(b, 0, e.wtm, -99999, 99999);
    const PawnHashEntry first = b->pawn_score;
    if (!b->pos.pawn_hash_key) continue;
    PawnHashEntry slot;
    ASSERT_EQ(PawnHashRead(b->pos.pawn_hash_key, &slot), b->pos.pawn_hash_key) << fen;
    // From the table.
    b->pawn_score = PawnHashEntry{};
    EXPECT_EQ(EvaluatePosition(b, 0, e.wtm, -99999, 99999), computed) << fen;
    EXPECT_EQ(std::memcmp(&b->pawn_score, &first, sizeof first), 0) << fen;
    // From the block's own copy.
    EXPECT_EQ(EvaluatePosition(b, 0, e.wtm, -99999, 99999), computed) << fen;
  }
}

TEST(PawnHash, TornSlotIsAMiss) {
  auto e = LoadEval("4k3/pp3ppp/8/3p4/3P4/8/PP3PPP/4K3 w - -");
  SearchBlock* b = e.block.get();
  ClearHashTables();
  const int computed = EvaluatePosition(b, 0, 1, -99999, 99999);
  // Another writer's score word in the slot: the key no longer checks out.
  PawnHashSlot& slot = PawnHashTable[b->pos.pawn_hash_key & PawnHashMask];
  slot.word[1] ^= 0x0000000500000003ull;
  PawnHashEntry copy;
  EXPECT_NE(PawnHashRead(b->pos.pawn_hash_key, &copy), b->pos.pawn_hash_key);
  b->pawn_score.key = 0;
  EXPECT_EQ(EvaluatePosition(b, 0, 1, -99999, 99999), computed);
  EXPECT_EQ(PawnHashRead(b->pos.pawn_hash_key, &copy), b->pos.pawn_hash_key);  // rewritten
}

}  // namespace
}  // namespace tolvak

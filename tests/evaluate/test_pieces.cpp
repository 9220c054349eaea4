// Piece terms, king safety and development, against values worked out by hand.
#include <gtest/gtest.h>

#include "board/tables.h"
#include "eval_test_support.h"
#include "evaluate/evaluate.h"
#include "evaluate/personality.h"
#include "search/search_state.h"

namespace tolvak {
namespace {

using testing::LoadEval;

struct Sums {
  int mg, eg;
};

template <class F>
Sums Terms(SearchBlock* b, F&& run) {
  b->all_pawns = b->pos.piece_boards[0][kPawn] | b->pos.piece_boards[1][kPawn];
  b->score_mg = b->score_eg = 0;
  run();
  return {b->score_mg, b->score_eg};
}

TEST(Knights, OutpostAndMobility) {
  // d5: table 28, all eight targets free (four on the second ring, four on the third): -16 + 8 + 12.
  struct Case {
    const char* fen;
    int outpost;
  } cases[] = {
      {"4k3/8/8/3N4/2P5/8/8/4K3 w - -", 8 + 4 + 8},  // defended, no black minor for d5's colour
      {"4k3/1b6/8/3N4/2P5/8/8/4K3 w - -", 8 + 4},    // a light-squared black bishop
      {"4k3/2b5/8/3N4/2P5/8/8/4K3 w - -", 8 + 4 + 8},  // a dark-squared one does not matter
      {"4k3/8/8/3N4/8/8/8/4K3 w - -", 8},            // undefended
      {"4k3/4p3/8/3N4/2P5/8/8/4K3 w - -", 0},        // e7 can still drive it away
  };
  for (const Case& c : cases) {
    auto e = LoadEval(c.fen);
    SearchBlock* b = e.block.get();
    Sums s = Terms(b, [b] { EvaluateKnights(b, kWhite); });
    EXPECT_EQ(s.mg, 28 + c.outpost + 4) << c.fen;
    EXPECT_EQ(s.eg, 28 + c.outpost + 4) << c.fen;
  }
  struct Mobility {
    const char* fen;
    int square, value;
  } mobility[] = {
      {"4k3/8/8/8/8/8/8/N3K3 w - -", 0, -12},  // b3 and c2, both on the second ring
      {"4k3/8/8/8/3N4/8/8/4K3 w - -", 27, 4},
      {"4k3/8/8/8/3N4/8/2P1P3/4K3 w - -", 27, 4 - 2 * 2},  // two own men take c2 and e2
  };
  for (const Mobility& m : mobility) {
    auto e = LoadEval(m.fen);
    SearchBlock* b = e.block.get();
    Terms(b, [b] { EvaluateKnights(b, kWhite); });
    EXPECT_EQ(b->knight_mobility_score[m.square], m.value) << m.fen;
    EXPECT_EQ(b->knight_mobility_key[m.square], KnightAttacks[m.square] & ~b->pos.piece_boards[kWhite][0]);
  }
}

TEST(Bishops, TrappedAndWingPawns) {
  struct Case {
    const char* fen;
    int colour;
    bool trapped;
  } cases[] = {
      {"4k3/B7/1p6/8/8/8/8/4K3 w - -", kWhite, true},
      {"4k3/B7/8/8/8/8/8/4K3 w - -", kWhite, false},
      {"4k3/7B/6p1/8/8/8/8/4K3 w - -", kWhite, true},
      {"4k3/8/8/8/8/6P1/7b/4K3 b - -", kBlack, true},  // h2 is Black's h7
  };
  for (const Case& c : cases) {
    auto e = LoadEval(c.fen);
    SearchBlock* b = e.block.get();
    BishopTrapped = 0;
    Sums free = Terms(b, [&] { EvaluateBishops(b, c.colour); });
    BishopTrapped = 174;
    Sums s = Terms(b, [&] { EvaluateBishops(b, c.colour); });
    const int penalty = c.trapped ? 174 * ColourSign[c.colour] : 0;
    EXPECT_EQ(free.mg - s.mg, penalty) << c.fen;
    EXPECT_EQ(free.eg - s.eg, penalty) << c.fen;
  }
  // Wing pawns: 18 and 36 per bishop; a bishop on c1 of an empty board (table -8, mobility -10 + ...).
  auto e = LoadEval("4k3/p6p/8/8/8/8/8/2B1KB2 w - -");
  SearchBlock* b = e.block.get();
  Sums s = Terms(b, [b] { EvaluateBishops(b, kWhite); });
  const Bitboard occupied = b->pos.piece_boards[0][0] | b->pos.piece_boards[1][0];
  const int mobility = BishopMobilityOf(2, occupied) + BishopMobilityOf(5, occupied);
  EXPECT_EQ(s.mg, -8 - 8 + mobility + 2 * 18);
  EXPECT_EQ(s.eg, -8 - 8 + mobility + 2 * 36);
}

TEST(Rooks, FilesSeventhAndTrapped) {
  struct Case {
    const char* fen;
    bool trapped;
  } trapped[] = {
      {"4k3/8/8/8/8/8/8/6KR w - -", true},
      {"4k3/8/8/8/8/8/8/4K2R w - -", false},  // a king on e traps nothing
      {"4k3/8/8/8/8/8/8/RK6 w - -", true},
      {"4k3/8/8/8/8/8/8/1KR5 w - -", false},
      {"4k3/8/8/8/8/8/6K1/7R w - -", false},  // not on the same rank
  };
  for (const Case& c : trapped) {
    auto e = LoadEval(c.fen);
    SearchBlock* b = e.block.get();
    RookTrapped = 0;
    Sums free = Terms(b, [b] { EvaluateRooks(b, kWhite); });
    RookTrapped = 60;
    Sums s = Terms(b, [b] { EvaluateRooks(b, kWhite); });
    EXPECT_EQ(free.mg - s.mg, c.trapped ? 60 : 0) << c.fen;
    EXPECT_EQ(free.eg - s.eg, c.trapped ? 60 : 0) << c.fen;
  }
  struct Files {
    const char* fen;
    int mg, eg;  // without mobility
  } files[] = {
      {"4k3/R7/8/8/8/8/8/4K3 w - -", 35 + 25, 20 + 35},       // open 7th
      {"4k3/p7/8/8/8/8/8/R3K3 w - -", 10, 10},               // half-open
      {"4k3/p7/8/8/8/8/P7/R3K3 w - -", 0, 0},                // closed
  };
  for (const Files& f : files) {
    auto e = LoadEval(f.fen);
    SearchBlock* b = e.block.get();
    Sums s = Terms(b, [b] { EvaluateRooks(b, kWhite); });
    const int rook = LeastSignificantBit(b->pos.piece_boards[kWhite][kRook]);
    const int mobility = RookMobilityOf(rook, b->pos.piece_boards[0][0] | b->pos.piece_boards[1][0]);
    EXPECT_EQ(s.mg - mobility, f.mg) << f.fen;
    EXPECT_EQ(s.eg - mobility, f.eg) << f.fen;
  }
}

TEST(Tropism, PiecesNearTheEnemyKing) {
  auto e = LoadEval("4k3/8/3Q4/8/8/8/8/R3K1N1 w - -");
  SearchBlock* b = e.block.get();
  b->dangerous[kWhite] = 1;
  b->tropism[kWhite] = 0;
  // Queen d6: file distance 1, rank distance 2: tropism 5, and 8 - 3 beside its table value 6.
  Sums q = Terms(b, [b] { EvaluateQueens(b, kWhite); });
  EXPECT_EQ(q.mg, 6 + 5);
  EXPECT_EQ(b->tropism[kWhite], 5);
  // Rook a1: its lines miss e8's neighbours, so distance 7 counts (1); knight g1: distance 7 (0).
  Terms(b, [b] {
    EvaluateRooks(b, kWhite);
    EvaluateKnights(b, kWhite);
  });
  EXPECT_EQ(b->tropism[kWhite], 5 + 1 + 0);
  // A rook whose file leads next to the king counts as distance 1 (tropism 4).
  auto r = LoadEval("4k3/8/8/8/8/8/8/3RK3 w - -");
  r.block->dangerous[kWhite] = 1;
  r.block->tropism[kWhite] = 0;
  Terms(r.block.get(), [&] { EvaluateRooks(r.block.get(), kWhite); });
  EXPECT_EQ(r.block->tropism[kWhite], 4);
  // Nothing is counted unless the colour is dangerous.
  r.block->dangerous[kWhite] = 0;
  r.block->tropism[kWhite] = 0;
  Terms(r.block.get(), [&] { EvaluateRooks(r.block.get(), kWhite); });
  EXPECT_EQ(r.block->tropism[kWhite], 0);
}

TEST(Kings, SafetyTableCorners) {
  BuildKingSafetyTable();
  EXPECT_EQ(KingSafetyTable[0][0], 0);
  EXPECT_EQ(KingSafetyTable[15][15], 927);
  EXPECT_EQ(KingSafetyTable[3][0], 37);  // (121 x 100) / 100 x 180 - 18000, / 100
  EXPECT_EQ(KingSafetyTable[0][5], 9);
  EXPECT_EQ(KingSafetyTable[3][4], 45);
}

TEST(Kings, ShelterByCastlingRightsAndTropismClamp) {
  struct Case {
    const char* fen;
    int castle;     // White's castle value at the evaluated ply
    int tropism;    // Black's tropism sum before the clamp
    int shelter_j;  // expected shelter count used
    int clamped;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - -", 3, 0, 3, 0},    // min(0, 4, 6) raised to 3
      {"4k3/8/8/8/8/8/8/4K3 w - -", 1, 0, 3, 0},    // min(0, 4) raised to 3
      {"4k3/8/8/8/8/8/8/4K3 w - -", 2, 0, 4, 0},    // min(6, 4)
      {"4k3/8/8/8/8/8/8/6K1 w - -", -2, 5, 0, 5},   // castled, king on g: the f-h count
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 20, 4, 15},  // king on e: the d-f count; tropism above 15
      {"4k3/8/8/8/8/8/8/3K4 w - -", 0, -3, 9, 0},   // king on d: the c-e count; negative tropism
      {"4k3/8/8/8/8/8/8/1K6 w - -", 0, 0, 6, 0},    // a-c
  };
  for (const Case& c : cases) {
    auto e = LoadEval(c.fen);
    SearchBlock* b = e.block.get();
    b->pawn_score.shelter[0][kWhite] = 0;  // f-h
    b->pawn_score.shelter[1][kWhite] = 4;  // d-f
    b->pawn_score.shelter[2][kWhite] = 9;  // c-e
    b->pawn_score.shelter[3][kWhite] = 6;  // a-c
    b->position_state[2].castle[kWhite] = static_cast<std::int8_t>(c.castle);
    b->dangerous[kBlack] = 1;
    b->tropism[kBlack] = c.tropism;
    Sums s = Terms(b, [b] { EvaluateKings(b, 2, kWhite); });
    EXPECT_EQ(s.mg, -KingSafetyTable[c.shelter_j][c.clamped]) << c.fen << " " << c.castle;
    EXPECT_EQ(b->tropism[kBlack], c.clamped);
    EXPECT_EQ(s.eg, 0);  // no pawns: no endgame table value
  }
  // Not dangerous: no safety term at all.
  auto e = LoadEval("4k3/8/8/8/8/8/8/4K3 w - -");
  e.block->dangerous[kBlack] = 0;
  e.block->tropism[kBlack] = 15;
  Sums s = Terms(e.block.get(), [&] { EvaluateKings(e.block.get(), 0, kWhite); });
  EXPECT_EQ(s.mg, 0);
}

TEST(Kings, EndgameTableByPawnWings) {
  struct Case {
    const char* fen;
    int eg;
  } cases[] = {
      {"4k3/p6p/8/8/8/8/8/6K1 w - -", -40},  // both wings: normal table, g1
      {"4k3/7p/8/8/8/8/8/6K1 w - -", -20},   // only e-h: king-side table, g1
      {"4k3/p7/8/8/8/8/8/6K1 w - -", -40},   // only a-d: queen-side table, g1
      {"4k3/8/8/8/8/8/8/6K1 w - -", 0},
  };
  for (const Case& c : cases) {
    auto e = LoadEval(c.fen);
    e.block->dangerous[kBlack] = 0;
    Sums s = Terms(e.block.get(), [&] { EvaluateKings(e.block.get(), 0, kWhite); });
    EXPECT_EQ(s.eg, c.eg) << c.fen;
  }
}

TEST(Kings, TrojanHorse) {
  auto e = LoadEval("3qr1k1/8/8/8/8/8/6PP/6K1 w - -");  // an h-pawn: no threat
  auto f = LoadEval("3qr1k1/8/8/8/8/8/6P1/6K1 w - -");
  TrojanCheck = 1;
  RootWhiteToMove = 1;
  for (auto* p : {&e, &f}) {
    p->block->dangerous[kBlack] = 1;
    p->block->tropism[kBlack] = 0;
    p->block->position_state[0].castle[kWhite] = 0;
  }
  Sums with_h = Terms(e.block.get(), [&] { EvaluateKings(e.block.get(), 0, kWhite); });
  Sums without_h = Terms(f.block.get(), [&] { EvaluateKings(f.block.get(), 0, kWhite); });
  const int j = f.block->pawn_score.shelter[0][kWhite];
  EXPECT_EQ(without_h.mg, -600 - KingSafetyTable[std::min(j, 15)][0]);
  EXPECT_EQ(with_h.mg, -KingSafetyTable[std::min<int>(e.block->pawn_score.shelter[0][kWhite], 15)][0]);
  RootWhiteToMove = 0;
  Sums other_side = Terms(f.block.get(), [&] { EvaluateKings(f.block.get(), 0, kWhite); });
  EXPECT_EQ(other_side.mg, -KingSafetyTable[std::min(j, 15)][0]);
  TrojanCheck = 0;
  RootWhiteToMove = 1;
}

TEST(Development, CastlingAndKnights) {
  struct Case {
    const char* fen;
    int root, now;  // White's castle value at the root (ply 1) and at ply 2
    int x;
  } cases[] = {
      {"3qk3/8/8/8/8/8/8/R3K2R w KQ -", 3, 3, -60},   // not castled, Black has a queen
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", 3, 3, -20},    // no black queen
      {"3qk3/8/8/8/8/8/8/R3K2R w KQ -", 3, 1, -30},   // one right lost
      {"3qk3/8/8/8/8/8/8/R3K2R w KQ -", 3, 0, -60},   // both lost without castling
      {"3qk3/8/8/8/8/8/8/R4RK1 w - -", 3, -2, 0},     // castled in the search
      {"3qk3/8/8/8/8/8/8/R3K2R w - -", 0, 0, 0},      // rights gone before the search
      {"4k3/8/8/8/8/8/8/RN2K1NR w - -", 0, 0, -24},   // knights beside their rooks
      {"4k3/8/8/8/3P4/2N5/2P5/4K3 w - -", 0, 0, -12}, // d4 and c2 with c3 blocked, no e4
      {"4k3/8/8/8/3PP3/2N5/2P5/4K3 w - -", 0, 0, 0},  // with e4 it is fine
  };
  for (const Case& c : cases) {
    auto e = LoadEval(c.fen);
    SearchBlock* b = e.block.get();
    b->position_state[1].castle[kWhite] = static_cast<std::int8_t>(c.root);
    b->position_state[2].castle[kWhite] = static_cast<std::int8_t>(c.now);
    Sums s = Terms(b, [b] { EvaluateDevelopment(b, 2, kWhite); });
    EXPECT_EQ(s.mg, c.x) << c.fen << " " << c.root << " " << c.now;
    EXPECT_EQ(s.eg, 0);
  }
}

}  // namespace
}  // namespace tolvak

// The generators: their fixed order, the exact quiet-check subset, evasions against the legal moves, the
// agreement of MoveIsPseudoLegal with what the generators produce, and the bounds of every list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "board/tables.h"
#include "board_positions.h"
#include "board_test_support.h"

namespace tolvak {
namespace {

using testing::LoadFen;
using testing::MoveText;
using testing::MoveTexts;
using testing::NewBlock;
using Texts = std::vector<std::string>;

enum Generator { kCaptures, kNonCaptures, kQuietChecks, kEvasions };

Texts Generated(SearchBlock* block, int ply, int wtm, Generator g) {
  Move list[kMaxMovesPerPosition];
  Move* end = list;
  switch (g) {
    case kCaptures: end = GenerateCaptures(block, ply, wtm, list); break;
    case kNonCaptures: end = GenerateNonCaptures(block, ply, wtm, list); break;
    case kQuietChecks: end = GenerateQuietChecks(block, ply, wtm, list); break;
    case kEvasions: end = GenerateEvasions(block, ply, wtm, list); break;
  }
  return MoveTexts(list, end);
}

Texts Split(const std::string& words) {
  Texts texts;
  std::string word;
  for (char c : words + " ") {
    if (c == ' ') {
      if (!word.empty()) texts.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return texts;
}

struct OrderCase {
  const char* what;
  const char* fen;
  Generator generator;
  const char* moves;  // in the order written
};

const OrderCase kOrderCases[] = {
    {"initial position, white", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kNonCaptures,
     "g1h3 g1f3 b1c3 b1a3 h2h4 g2g4 f2f4 e2e4 d2d4 c2c4 b2b4 a2a4 h2h3 g2g3 f2f3 e2e3 d2d3 c2c3 b2b3 a2a3"},
    {"initial position, black", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", kNonCaptures,
     "b8a6 b8c6 g8f6 g8h6 a7a5 b7b5 c7c5 d7d5 e7e5 f7f5 g7g5 h7h5 a7a6 b7b6 c7c6 d7d6 e7e6 f7f6 g7g6 h7h6"},
    {"initial position has no captures", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kCaptures, ""},
    {"queen promotions: push first, then toward the a-file, then the h-file", "n1n4k/1P6/8/8/8/8/8/K7 w - -",
     kCaptures, "b7b8q b7a8q b7c8q"},
    {"under-promotions", "n1n4k/1P6/8/8/8/8/8/K7 w - -", kNonCaptures,
     "a1b2 a1a2 a1b1 b7b8r b7b8b b7b8n b7a8r b7a8b b7a8n b7c8r b7c8b b7c8n"},
    {"black promotions walk the pushes lowest first too", "k7/8/8/8/8/3K4/p5pp/5N2 b - -", kCaptures,
     "a2a1q g2g1q h2h1q g2f1q"},
    {"capture order: knights, bishops, rooks, queens, king, pawns toward a then h",
     "4k3/8/8/1p1r1p2/p1n1p3/2NP3B/4n3/R2QK3 w - -", kCaptures,
     "c3d5 c3b5 c3e4 c3a4 c3e2 h3f5 a1a4 d1a4 d1e2 e1e2 d3c4 d3e4"},
    {"en passant from both sides, captured pawn marked", "4k3/8/8/3PpP2/8/8/8/4K3 w - e6", kCaptures,
     "f5e6 d5e6"},
    {"castling first, O-O then O-O-O, with b1 attacked", "r3k2r/8/8/8/4b3/8/8/R3K2R w KQkq -", kNonCaptures,
     "e1g1 e1c1 h1h7 h1h6 h1h5 h1h4 h1h3 h1h2 h1g1 h1f1 a1a7 a1a6 a1a5 a1a4 a1a3 a1a2 a1d1 a1c1 a1b1 "
     "e1f2 e1e2 e1d2 e1f1 e1d1"},
    {"black castling", "r3k2r/8/8/8/8/8/8/4K3 b kq -", kNonCaptures,
     "e8g8 e8c8 a8a1 a8a2 a8a3 a8a4 a8a5 a8a6 a8a7 a8b8 a8c8 a8d8 h8h1 h8h2 h8h3 h8h4 h8h5 h8h6 h8h7 h8f8 h8g8 "
     "e8d7 e8e7 e8f7 e8d8 e8f8"},
    {"direct checks, then discoveries along a diagonal and along a file", "7k/8/5N2/8/3B3B/8/8/KR2R2R w - -",
     kQuietChecks, "e1e8 b1b8 f6g8 f6e8 f6h7 f6d7 f6h5 f6d5 f6g4 f6e4 h4g5 h4g3 h4f2"},
    {"double check: king moves only", "4k3/8/8/8/8/5n2/8/r3K3 w - -", kEvasions, "e1f2 e1e2"},
    {"en passant answers the pawn that gave check", "4k3/8/8/3pP3/4K3/8/8/8 w - d6", kEvasions,
     "e4f5 e4d5 e4f4 e4d4 e4f3 e4e3 e4d3 e5d6"},
    {"no step back along the checking diagonal", "4k3/8/8/8/3q4/8/5K2/8 w - -", kEvasions,
     "f2g3 f2f3 f2g2 f2e2 f2f1 f2e1"},
    {"pinned men do not interpose; promotions queen first", "K6r/1N1P4/8/8/4b3/8/6R1/7k w - -", kEvasions,
     "a8a7 g2g8 d7d8q d7d8r d7d8b d7d8n"},
    {"evasions: king, knights, bishops, rooks, queens, then double push, pushes, captures",
     "1R1Q4/8/4N3/5B2/r6K/1P2P3/2P2N2/k7 w - -", kEvasions,
     "h4h5 h4g5 h4h3 h4g3 e6f4 e6d4 f2g4 f2e4 f5g4 f5e4 b8b4 d8d4 c2c4 e3e4 b3b4 b3a4"},
    {"black evasions: promotions by push, then by capture toward the a-file, then toward the h-file",
     "2K5/6r1/8/8/8/2b2n2/2p1pp2/q2R3k b - -", kEvasions,
     "h1g2 h1h2 f3e1 f3g1 c3e1 g7g1 a1d1 e2e1q e2e1r e2e1b e2e1n f2f1q f2f1r f2f1b f2f1n "
     "e2d1q e2d1r e2d1b e2d1n c2d1q c2d1r c2d1b c2d1n"},
    {"quiet checks: direct N, R, Q; diagonal discoveries N, R, P; straight discoveries N, B, P",
     "1B5Q/6R1/3P4/R1B1k1PR/3N3N/4N3/8/B3R2K w - -", kQuietChecks,
     "h4g6 h4f3 d4c6 d4f3 e3g4 e3c4 g7e7 h8e8 d4e6 d4f5 d4b5 d4b3 d4e2 d4c2 g7g8 g7h7 g7f7 g7d7 g7c7 g7b7 "
     "g7a7 g7g6 d6d7 e3f5 e3d5 e3g2 e3c2 e3f1 e3d1 c5a7 c5b6 c5b4 c5a3 g5g6"},
    {"black quiet checks: direct N, B, R, Q, P; a discovering push promotes to a queen",
     "k3b3/1q6/5p2/3n4/4K1pr/8/2p5/rb5n b - -", kQuietChecks,
     "h1f2 h1g3 d5c3 e8g6 a1a4 b7b4 b7e7 b7h7 f6f5 d5e3 d5b4 d5f4 d5b6 d5c7 d5e7 c2c1q g4g3"},
};

TEST(MoveOrder, FixedOrderOfEveryGenerator) {
  auto block = NewBlock();
  for (const OrderCase& c : kOrderCases) {
    int wtm = LoadFen(block.get(), c.fen);
    EXPECT_EQ(Generated(block.get(), 1, wtm, c.generator), Split(c.moves)) << c.what << ": " << c.fen;
  }
}

TEST(MoveOrder, EnPassantMoveWordsCarryAPawnCaptureAndEmptyListsReturnTheirArgument) {
  auto block = NewBlock();
  int wtm = LoadFen(block.get(), "4k3/8/8/3PpP2/8/8/8/4K3 w - e6");
  Move list[kMaxMovesPerPosition];
  Move* end = GenerateCaptures(block.get(), 1, wtm, list);
  ASSERT_EQ(end - list, 2);
  EXPECT_EQ(list[0], MoveWord(37, 44, kPawn, kPawn));
  wtm = LoadFen(block.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(GenerateCaptures(block.get(), 1, wtm, list), list);
}

TEST(Castling, NotThroughAttackNorOccupiedSquaresNorWithoutTheRight) {
  struct Case {
    const char* fen;
    bool king_side, queen_side;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", true, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - -", false, false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w K -", true, false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Q -", false, true},
      {"r3k2r/8/8/8/8/8/8/R3KB1R w KQ -", false, true},   // f1 occupied
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQ -", true, false},   // b1 occupied
      {"r3k2r/8/8/8/8/8/2n5/R3K2R w KQ -", false, false},  // the king's square attacked
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQ -", true, true},
      {"4kr2/8/8/8/8/8/8/R3K2R w KQ -", false, true},     // f1 attacked
      {"2r1k3/8/8/8/8/8/8/R3K2R w KQ -", true, false},    // c1 attacked
      {"1r2k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},     // only b1 attacked
      {"4k3/8/8/8/8/8/8/R3K1nR w KQ -", false, true},     // g1 occupied by a black knight
  };
  auto block = NewBlock();
  for (const Case& c : cases) {
    int wtm = LoadFen(block.get(), c.fen);
    Texts moves = Generated(block.get(), 1, wtm, kNonCaptures);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1g1") == 1, c.king_side) << c.fen;
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1c1") == 1, c.queen_side) << c.fen;
  }
  // A side that castled inside the search (negative value) has no rights.
  int wtm = LoadFen(block.get(), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  block->position_state[1].castle[kWhite] = -3;
  Texts moves = Generated(block.get(), 1, wtm, kNonCaptures);
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1g1"), 0);
}

// ---- Order over many positions: every list is strictly sorted by the key its emission order defines ----

using OrderKey = std::array<int, 4>;

// Position of a square in the side's scan order (white walks down from h8, black up from a1).
int Scan(int wtm, int square) { return wtm ? 63 - square : square; }

bool IsDoublePush(Move m) { return Piece(m) == kPawn && (To(m) - From(m) == 16 || From(m) - To(m) == 16); }
bool IsPush(Move m) { return Piece(m) == kPawn && File(To(m)) == File(From(m)); }
// Pawn capture toward the a-file (white +7, black -9)?
bool TowardAFile(Move m) { return File(To(m)) < File(From(m)); }
bool IsDiagonalStep(int d) { return d == 7 || d == -7 || d == 9 || d == -9; }

OrderKey CaptureKey(const SearchBlock*, int wtm, Move m) {
  int piece = Piece(m);
  if (piece != kPawn) return {piece - kKnight, piece == kKing ? 0 : Scan(wtm, From(m)), Scan(wtm, To(m)), 0};
  if (IsPush(m)) return {5, To(m), 0, 0};  // queen promotions by push: lowest target first for both colours
  return {TowardAFile(m) ? 6 : 7, Scan(wtm, To(m)), 0, 0};
}

OrderKey NonCaptureKey(const SearchBlock*, int wtm, Move m) {
  const int under_order[7] = {0, 0, 2, 1, 0, 0, 0};  // rook, bishop, knight
  int piece = Piece(m);
  if (piece == kKing && (To(m) - From(m) == 2 || From(m) - To(m) == 2)) return {0, To(m) > From(m) ? 0 : 1, 0, 0};
  if (piece != kPawn)
    return {piece - kKnight + 1, piece == kKing ? 0 : Scan(wtm, From(m)), Scan(wtm, To(m)), 0};
  if (IsDoublePush(m)) return {6, Scan(wtm, To(m)), 0, 0};
  if (IsPush(m)) return {7, Scan(wtm, To(m)), under_order[Promote(m)], 0};
  return {TowardAFile(m) ? 8 : 9, Scan(wtm, To(m)), under_order[Promote(m)], 0};
}

// Steps: 0-4 direct checks by knight, bishop, rook, queen, pawn; 5 discoveries along a diagonal (knights,
// rooks, pawns); 6 along a rank or file (knights, bishops, pawns).
OrderKey QuietCheckKey(const SearchBlock* b, int wtm, Move m) {
  const Position& p = b->pos;
  int k = p.king_square[wtm ^ 1];
  Bitboard occupied = Occupied(p), to = SquareBit(To(m));
  int piece = Piece(m);
  bool direct = false;
  switch (piece) {
    case kKnight: direct = KnightAttacks[k] & to; break;
    case kBishop: direct = BishopAttacks(k, occupied) & to; break;
    case kRook: direct = RookAttacks(k, occupied) & to; break;
    case kQueen: direct = true; break;
    case kPawn: direct = Promote(m) == 0 && (PawnAttacks[wtm ^ 1][k] & to); break;
  }
  const int direct_step[7] = {0, 4, 0, 1, 2, 3, 0};
  if (direct) return {direct_step[piece], Scan(wtm, From(m)), Scan(wtm, To(m)), 0};
  int kind_order = piece == kPawn ? 2 : piece == kKnight ? 0 : 1;
  return {IsDiagonalStep(LineDirection[k][From(m)]) ? 5 : 6, kind_order, Scan(wtm, From(m)), Scan(wtm, To(m))};
}

OrderKey EvasionKey(const SearchBlock*, int wtm, Move m) {
  const int promotion_order[7] = {0, 0, 3, 2, 1, 0, 0};  // queen, rook, bishop, knight
  int piece = Piece(m);
  if (piece == kKing) return {0, Scan(wtm, To(m)), 0, 0};
  if (piece != kPawn) return {piece - kKnight + 1, Scan(wtm, From(m)), Scan(wtm, To(m)), 0};
  if (IsDoublePush(m)) return {5, Scan(wtm, To(m)), 0, 0};
  if (IsPush(m)) return {6, Scan(wtm, To(m)), promotion_order[Promote(m)], 0};
  return {TowardAFile(m) ? 7 : 8, Scan(wtm, To(m)), promotion_order[Promote(m)], 0};
}

// Checks that the generator's list is strictly increasing in key; counts the lists seen per first key
// element so that the test can tell every group was exercised.
template <class KeyFn>
void ExpectSorted(SearchBlock* b, int ply, int wtm, Generator g, KeyFn key, std::map<int, int>* groups) {
  Move list[kMaxMovesPerPosition];
  Move* end = list;
  switch (g) {
    case kCaptures: end = GenerateCaptures(b, ply, wtm, list); break;
    case kNonCaptures: end = GenerateNonCaptures(b, ply, wtm, list); break;
    case kQuietChecks: end = GenerateQuietChecks(b, ply, wtm, list); break;
    case kEvasions: end = GenerateEvasions(b, ply, wtm, list); break;
  }
  for (Move* m = list; m < end; ++m) {
    (*groups)[key(b, wtm, *m)[0]]++;
    if (m > list) {
      ASSERT_LT(key(b, wtm, m[-1]), key(b, wtm, *m))
          << "generator " << g << ": " << MoveText(m[-1]) << " before " << MoveText(*m) << " (wtm " << wtm << ")";
    }
  }
}

TEST(MoveOrder, EveryGeneratorFollowsItsOrderInSuitePositionsAndDescendants) {
  auto block = NewBlock();
  std::map<int, int> groups[4][2];  // [generator][wtm]
  auto visit = [&](SearchBlock* b, int ply, int wtm) {
    ExpectSorted(b, ply, wtm, kCaptures, CaptureKey, &groups[kCaptures][wtm]);
    ExpectSorted(b, ply, wtm, kNonCaptures, NonCaptureKey, &groups[kNonCaptures][wtm]);
    ExpectSorted(b, ply, wtm, kQuietChecks, QuietCheckKey, &groups[kQuietChecks][wtm]);
    if (Attacks(b->pos, b->pos.king_square[wtm], wtm ^ 1))
      ExpectSorted(b, ply, wtm, kEvasions, EvasionKey, &groups[kEvasions][wtm]);
  };
  testing::ForEachPosition(block.get(), true, visit);
  // Double pushes that block a check, which the suites do not reach.
  for (const char* fen : {"8/3p4/8/k6R/8/8/8/4K3 b - -", "4k3/8/8/8/K6r/8/3P4/8 w - -"}) {
    int wtm = LoadFen(block.get(), fen);
    testing::detail::Walk(block.get(), 1, wtm, 1, visit);
  }
  // Every group of every generator came up for both colours.
  const int group_count[4] = {8, 10, 7, 9};
  for (int g = 0; g < 4; ++g)
    for (int wtm = 0; wtm < 2; ++wtm)
      for (int group = 0; group < group_count[g]; ++group)
        EXPECT_GT(groups[g][wtm][group], 0) << "generator " << g << " wtm " << wtm << " group " << group;
}

// ---- Quiet checks against a brute-force reference of the defined subset ----

int Sign(int wtm) { return wtm ? 1 : -1; }

// Does the own bishop/queen (diagonal) or rook/queen (straight) line to k open when `from` is vacated
// and `to` filled?
bool Discovers(const Position& p, int wtm, int k, int from, int to, bool diagonal) {
  Bitboard sliders = p.piece_boards[wtm][kQueen] | p.piece_boards[wtm][diagonal ? kBishop : kRook];
  Bitboard after = (Occupied(p) & ~SquareBit(from)) | SquareBit(to);
  for (Bitboard s = sliders; s; s &= s - 1) {
    int b = std::countr_zero(s);
    int d = LineDirection[k][b];
    bool is_diagonal = d == 7 || d == -7 || d == 9 || d == -9;
    if (d == 0 || is_diagonal != diagonal) continue;
    if ((SquaresBetween[k][b] & SquareBit(from)) && !(SquaresBetween[k][b] & after)) return true;
  }
  return false;
}

// Moved man attacks k after the move?
bool DirectCheck(const Position& p, int wtm, Move m, int k) {
  Bitboard after = (Occupied(p) & ~SquareBit(From(m))) | SquareBit(To(m));
  int to = To(m);
  switch (Piece(m)) {
    case kPawn: return Promote(m) == 0 && (PawnAttacks[wtm][to] & SquareBit(k));
    case kKnight: return KnightAttacks[to] & SquareBit(k);
    case kBishop: return BishopAttacks(to, after) & SquareBit(k);
    case kRook: return RookAttacks(to, after) & SquareBit(k);
    case kQueen: return QueenAttacks(to, after) & SquareBit(k);
    default: return false;
  }
}

Texts QuietCheckReference(SearchBlock* block, int ply, int wtm) {
  const Position& p = block->pos;
  int k = p.king_square[wtm ^ 1];
  Move list[kMaxMovesPerPosition];
  Move* end = GenerateCaptures(block, ply, wtm, list);
  end = GenerateNonCaptures(block, ply, wtm, end);
  Texts reference;
  for (Move* mp = list; mp < end; ++mp) {
    Move m = *mp;
    if (Captured(m) || Piece(m) == kKing) continue;
    int from = From(m), to = To(m);
    if (Piece(m) == kPawn && (to - from == 16 || from - to == 16)) continue;
    bool direct = DirectCheck(p, wtm, m, k);
    bool pawn_on_king_rank = Rank(from) == Rank(k);
    bool diagonal_mover = Piece(m) == kKnight || Piece(m) == kRook || Piece(m) == kPawn;
    bool straight_mover = Piece(m) == kKnight || Piece(m) == kBishop || (Piece(m) == kPawn && pawn_on_king_rank);
    bool discovered = (diagonal_mover && Discovers(p, wtm, k, from, to, true)) ||
                      (straight_mover && Discovers(p, wtm, k, from, to, false));
    if (Piece(m) == kPawn && Promote(m) && !(discovered && Promote(m) == kQueen)) continue;
    // A pawn push that checks both ways is written twice: once as a direct check, once as a discovery.
    if (direct) reference.push_back(MoveText(m));
    if (discovered && (!direct || Piece(m) == kPawn)) reference.push_back(MoveText(m));
  }
  std::sort(reference.begin(), reference.end());
  (void)Sign;
  return reference;
}

TEST(QuietChecks, EqualTheBruteForceSubsetOverSuitePositionsAndChildren) {
  auto block = NewBlock();
  int positions = 0, with_checks = 0;
  testing::ForEachPosition(block.get(), false, [&](SearchBlock* b, int ply, int wtm) {
    Texts generated = Generated(b, ply, wtm, kQuietChecks);
    std::sort(generated.begin(), generated.end());
    Texts reference = QuietCheckReference(b, ply, wtm);
    ++positions;
    if (!generated.empty()) ++with_checks;
    ASSERT_EQ(generated, reference) << "position " << positions;
  });
  EXPECT_GT(with_checks, 1000);
}

// ---- Evasions ----

TEST(Evasions, TheLegalOnesAreExactlyTheLegalMoves) {
  auto block = NewBlock();
  int in_check = 0;
  testing::ForEachPosition(block.get(), true, [&](SearchBlock* b, int ply, int wtm) {
    if (!Attacks(b->pos, b->pos.king_square[wtm], wtm ^ 1)) return;
    ++in_check;
    Move list[kMaxMovesPerPosition];
    Move* end = GenerateEvasions(b, ply, wtm, list);
    Texts legal_evasions;
    for (Move* m = list; m < end; ++m) {
      ASSERT_EQ(MoveIsPseudoLegal(b, ply, wtm, *m), 1) << MoveText(*m);
      MakeMove(b, ply, *m, wtm);
      bool legal = !Attacks(b->pos, b->pos.king_square[wtm], wtm ^ 1);
      UnmakeMove(b, ply, *m, wtm);
      if (legal)
        legal_evasions.push_back(MoveText(*m));
      else  // only an en passant capture can slip through the pin tests
        ASSERT_TRUE(Piece(*m) == kPawn && Captured(*m) == kPawn && b->pos.board[To(*m)] == 0) << MoveText(*m);
    }
    std::sort(legal_evasions.begin(), legal_evasions.end());
    ASSERT_EQ(legal_evasions, testing::LegalMoveTexts(b, ply, wtm));
  });
  EXPECT_GT(in_check, 2000);
}

// ---- MoveIsPseudoLegal agrees with the generators ----

TEST(MoveIsPseudoLegal, AcceptsExactlyWhatTheGeneratorsProduce) {
  auto block = NewBlock();
  for (const std::string& fen : testing::PerftFens()) {
    int wtm = LoadFen(block.get(), fen);
    // Candidate words: every move generated in the position and in its children, for both sides.
    std::set<Move> words;
    std::vector<std::pair<Move, int>> children;
    Move list[kMaxMovesPerPosition];
    for (int side = 0; side < 2; ++side) {
      Move* end = GenerateNonCaptures(block.get(), 1, side, GenerateCaptures(block.get(), 1, side, list));
      words.insert(list, end);
      if (side == wtm)
        for (Move* m = list; m < end; ++m) children.push_back({*m, side});
    }
    for (auto [m, side] : children) {
      MakeMove(block.get(), 1, m, side);
      Move* end = GenerateNonCaptures(block.get(), 2, side ^ 1, GenerateCaptures(block.get(), 2, side ^ 1, list));
      words.insert(list, end);
      UnmakeMove(block.get(), 1, m, side);
    }
    auto check = [&](int ply, int side) {
      Move* end = GenerateNonCaptures(block.get(), ply, side, GenerateCaptures(block.get(), ply, side, list));
      std::set<Move> generated(list, end);
      for (Move w : words) {
        bool king_capture = Captured(w) == kKing;
        ASSERT_EQ(MoveIsPseudoLegal(block.get(), ply, side, w) == 1, generated.count(w) == 1 && !king_capture)
            << fen << " side " << side << " " << MoveText(w) << " captured " << Captured(w);
      }
    };
    check(1, wtm);
    for (auto [m, side] : children) {
      MakeMove(block.get(), 1, m, side);
      if (!Attacks(block->pos, block->pos.king_square[side], side ^ 1)) check(2, side ^ 1);
      UnmakeMove(block.get(), 1, m, side);
    }
  }
}

TEST(MoveIsPseudoLegal, HandCheckedCases) {
  auto block = NewBlock();
  int wtm = LoadFen(block.get(), "4k3/8/8/3Pp3/8/8/8/R3K2R w KQ e6");
  EXPECT_EQ(MoveIsPseudoLegal(block.get(), 1, wtm, MoveWord(35, 44, kPawn, kPawn)), 1);  // d5xe6 e.p.
  EXPECT_EQ(MoveIsPseudoLegal(block.get(), 1, wtm, MoveWord(35, 42, kPawn, kPawn)), 0);  // d5xc6: empty
  // A stored capture of a knight onto what is now the en passant square is no en passant capture: making
  // it would take a knight that is not there.
  EXPECT_EQ(MoveIsPseudoLegal(block.get(), 1, wtm, MoveWord(35, 44, kPawn, kKnight)), 0);
  EXPECT_EQ(MoveIsPseudoLegal(block.get(), 1, wtm, MoveWord(35, 43, kPawn)), 1);         // d5-d6
  EXPECT_EQ(MoveIsPseudoLegal(block.get(), 1, wtm, MoveWord(35, 27, kPawn)), 0);         // backwards
  EXPECT_EQ(MoveIsPseudoLegal(block.get(), 1, wtm, MoveWord(4, 6, kKing)), 1);
  EXPECT_EQ(MoveIsPseudoLegal(block.get(), 1, wtm, MoveWord(4, 2, kKing)), 1);
  EXPECT_EQ(MoveIsPseudoLegal(block.get(), 1, wtm, MoveWord(0, 56, kRook)), 1);          // a1-a8 clear file
  EXPECT_EQ(MoveIsPseudoLegal(block.get(), 1, wtm, MoveWord(0, 56, kRook, kRook)), 0);   // wrong captured
  EXPECT_EQ(MoveIsPseudoLegal(block.get(), 1, wtm, MoveWord(7, 4, kRook)), 0);           // own king in the way
  EXPECT_EQ(MoveIsPseudoLegal(block.get(), 1, wtm, MoveWord(4, 12, kQueen)), 0);         // not a queen there
  // A capture of a king is refused.
  wtm = LoadFen(block.get(), "4k3/8/8/8/8/8/8/R3K3 w - -");
  block->pos.board[56] = -kKing;
  RebuildBitboards(block.get());
  EXPECT_EQ(MoveIsPseudoLegal(block.get(), 1, wtm, MoveWord(0, 56, kRook, kKing)), 0);
}

// ---- Bounds of the lists ----

// The mend of the move lists: a position that set-up accepts with 224 legal moves; every local list holds
// kMaxMovesPerPosition moves, so the legality test finds even the last one.
TEST(MoveLists, APositionWithMoreThan220LegalMovesFitsEveryList) {
  auto block = NewBlock();
  int wtm = LoadFen(block.get(), "R4Q2/1K1Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNB2R1 w - -");
  EXPECT_EQ(testing::LegalMoveTexts(block.get(), 1, wtm).size(), 224u);
  Move list[kMaxMovesPerPosition];
  Move* end = GenerateNonCaptures(block.get(), 1, wtm, GenerateCaptures(block.get(), 1, wtm, list));
  ASSERT_GT(end - list, 220);
  EXPECT_EQ(MoveIsLegal(block.get(), 1, wtm, end[-1]), 1);
}

// The mend of the search's move list: a generator that starts near its end stops there, whatever the
// position holds.
// The canary is the field that follows the move list: a write past the list's end lands in it.
static_assert(offsetof(SearchBlock, sort_value) == offsetof(SearchBlock, move_list) + sizeof(SearchBlock::move_list),
              "sort_value must follow move_list for the canary to catch an overrun");

TEST(MoveLists, GeneratorsNeverWritePastTheBlocksMoveList) {
  auto block = NewBlock();
  int wtm = LoadFen(block.get(), "R4Q2/1K1Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNB2R1 w - -");
  const std::int32_t canary = 0x5A5A5A5A;
  for (int g = 0; g < 4; ++g) {
    for (int room : {0, 1, 7, 100}) {
      block->sort_value[0] = canary;  // the field right after move_list
      Move* start = MoveListLimit(block.get()) - room;
      Move* end = start;
      switch (g) {
        case 0: end = GenerateCaptures(block.get(), 1, wtm, start); break;
        case 1: end = GenerateNonCaptures(block.get(), 1, wtm, start); break;
        case 2: end = GenerateQuietChecks(block.get(), 1, wtm, start); break;
        case 3: end = GenerateEvasions(block.get(), 1, wtm, start); break;
      }
      EXPECT_LE(end, MoveListLimit(block.get())) << g << " " << room;
      EXPECT_EQ(block->sort_value[0], canary) << g << " " << room;
    }
  }
  // With room to spare the same call writes everything.
  Move* end = GenerateNonCaptures(block.get(), 1, wtm, block->move_list);
  EXPECT_GT(end - block->move_list, 200);
}

}  // namespace
}  // namespace tolvak

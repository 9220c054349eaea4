// Make/unmake details that the perft walk does not pin down, the game move, the repetition lists and the
// legality tests.
#include <gtest/gtest.h>

#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/random.h"
#include "board_test_support.h"

namespace tolvak {
namespace {

using testing::LoadFen;
using testing::NewBlock;

constexpr const char* kInitial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(MakeMove, DoublePushSetsEnPassantOnlyBesideAnEnemyPawn) {
  auto block = NewBlock();
  SearchBlock* b = block.get();
  LoadFen(b, kInitial);
  std::uint64_t key = b->pos.hash_key;
  MakeMove(b, 1, MoveWord(12, 28, kPawn), kWhite);  // e2-e4
  EXPECT_EQ(b->position_state[2].enpassant, 0);
  EXPECT_EQ(b->position_state[2].rule_50_moves, 0);
  EXPECT_EQ(b->pos.hash_key, key ^ PieceRandom[1][1][12] ^ PieceRandom[1][1][28]);
  EXPECT_EQ(b->rep_index[kWhite], 1);
  EXPECT_EQ(b->rep_list[kWhite][0], key);
  UnmakeMove(b, 1, MoveWord(12, 28, kPawn), kWhite);

  LoadFen(b, "4k3/8/8/8/3p4/8/4P3/4K3 w - -");
  key = b->pos.hash_key;
  MakeMove(b, 1, MoveWord(12, 28, kPawn), kWhite);
  EXPECT_EQ(b->position_state[2].enpassant, 20);  // e3
  EXPECT_EQ(b->pos.hash_key, key ^ PieceRandom[1][1][12] ^ PieceRandom[1][1][28] ^ EnPassantRandom[20]);
  // Any next move clears it again.
  std::uint64_t with_ep = b->pos.hash_key;
  MakeMove(b, 2, MoveWord(60, 59, kKing), kBlack);
  EXPECT_EQ(b->position_state[3].enpassant, 0);
  EXPECT_EQ(b->pos.hash_key, with_ep ^ EnPassantRandom[20] ^ PieceRandom[0][6][60] ^ PieceRandom[0][6][59]);
}

TEST(MakeMove, CastlingRightsAndTheCastledMark) {
  auto block = NewBlock();
  SearchBlock* b = block.get();
  LoadFen(b, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  std::uint64_t key = b->pos.hash_key;
  // A rook leaving a1 takes O-O-O only.
  MakeMove(b, 1, MoveWord(0, 8, kRook), kWhite);
  EXPECT_EQ(b->position_state[2].castle[kWhite], 1);
  EXPECT_EQ(b->pos.hash_key, key ^ PieceRandom[1][4][0] ^ PieceRandom[1][4][8] ^ CastleRandom[1][1]);
  UnmakeMove(b, 1, MoveWord(0, 8, kRook), kWhite);
  // Capturing the rook on h8 takes black's O-O.
  MakeMove(b, 1, MoveWord(7, 63, kRook, kRook), kWhite);
  EXPECT_EQ(b->position_state[2].castle[kBlack], 2);
  EXPECT_EQ(b->position_state[2].castle[kWhite], 2);
  UnmakeMove(b, 1, MoveWord(7, 63, kRook, kRook), kWhite);
  // A king move with both rights held removes both terms; castling at ply 3 marks -3 and moves the rook.
  b->position_state[3] = b->position_state[1];
  key = b->pos.hash_key;
  MakeMove(b, 3, MoveWord(4, 6, kKing), kWhite);
  EXPECT_EQ(b->position_state[4].castle[kWhite], -3);
  EXPECT_EQ(b->pos.board[5], kRook);
  EXPECT_EQ(b->pos.board[7], 0);
  EXPECT_EQ(b->pos.hash_key, key ^ PieceRandom[1][6][4] ^ PieceRandom[1][6][6] ^ PieceRandom[1][4][7] ^
                                 PieceRandom[1][4][5] ^ CastleRandom[0][1] ^ CastleRandom[1][1]);
  UnmakeMove(b, 3, MoveWord(4, 6, kKing), kWhite);
  EXPECT_EQ(b->pos.board[7], kRook);
  // A rook leaving a corner whose right is gone changes nothing more.
  LoadFen(b, "r3k2r/8/8/8/8/8/8/R3K2R w Kkq -");
  key = b->pos.hash_key;
  MakeMove(b, 1, MoveWord(0, 8, kRook), kWhite);
  EXPECT_EQ(b->position_state[2].castle[kWhite], 1);
  EXPECT_EQ(b->pos.hash_key, key ^ PieceRandom[1][4][0] ^ PieceRandom[1][4][8]);
  UnmakeMove(b, 1, MoveWord(0, 8, kRook), kWhite);
}

TEST(MakeMove, CapturingPromotionKeepsEveryCountConsistent) {
  auto block = NewBlock();
  SearchBlock* b = block.get();
  LoadFen(b, "r3k3/1P6/8/8/8/8/8/4K3 w q -");
  Position before;
  std::memcpy(&before, &b->pos, sizeof(before));
  Move m = MoveWord(49, 56, kPawn, kRook, kQueen);  // b7xa8=Q
  MakeMove(b, 1, m, kWhite);
  EXPECT_EQ(b->pos.piece_count[kWhite][kPawn], 0);
  EXPECT_EQ(b->pos.piece_count[kWhite][kQueen], 1);
  EXPECT_EQ(b->pos.piece_count[kWhite][0], 9);
  EXPECT_EQ(b->pos.piece_count[kBlack][0], 0);
  EXPECT_EQ(b->pos.majors[kWhite], 2);
  EXPECT_EQ(b->pos.majors[kBlack], 0);
  EXPECT_EQ(b->pos.material, 1050);
  EXPECT_EQ(b->position_state[2].castle[kBlack], 0);
  auto copy = NewBlock();
  std::memcpy(&copy->pos, &b->pos, sizeof(Position));
  copy->position_state[0] = b->position_state[2];
  RebuildBitboards(copy.get());
  EXPECT_EQ(std::memcmp(&copy->pos, &b->pos, sizeof(Position)), 0);
  UnmakeMove(b, 1, m, kWhite);
  EXPECT_EQ(std::memcmp(&before, &b->pos, sizeof(before)), 0);
}

TEST(MakeGameMove, GameStateRepetitionsAndCastling) {
  auto block = NewBlock();
  SearchBlock* b = block.get();
  LoadFen(b, "r3k2r/8/8/8/8/8/4P3/R3K2R w KQkq -");
  MakeGameMove(b, MoveWord(0, 1, kRook), kWhite);  // Ra1-b1: quiet, one more entry
  EXPECT_EQ(b->rep_index[kWhite], 1);
  EXPECT_EQ(b->position_state[0].castle[kWhite], 1);
  MakeGameMove(b, MoveWord(60, 62, kKing), kBlack);  // O-O in the game leaves 0, not a negative value
  EXPECT_EQ(b->position_state[0].castle[kBlack], 0);
  EXPECT_EQ(std::memcmp(&b->position_state[0], &b->position_state[1], sizeof(PositionState)), 0);
  MakeGameMove(b, MoveWord(12, 20, kPawn), kWhite);  // a pawn move empties both lists
  EXPECT_EQ(b->rep_index[kWhite], 0);
  EXPECT_EQ(b->rep_index[kBlack], 0);
}

// The mend of the repetition lists: a long run of reversible moves never writes past them; the newest
// entries stay, the oldest are dropped. (Moves at ply 0 without the game bookkeeping, so nothing empties
// the lists on the way.)
TEST(MakeMove, RepetitionListsAreBoundedAndKeepTheNewestKeys) {
  auto block = NewBlock();
  SearchBlock* b = block.get();
  LoadFen(b, "4k1n1/8/8/8/8/8/8/1N2K3 w - -");
  const Bitboard canary = 0x0123456789ABCDEFull;
  b->all_pawns = canary;  // the field right after rep_list
  const Move white[2] = {MoveWord(1, 18, kKnight), MoveWord(18, 1, kKnight)};
  const Move black[2] = {MoveWord(62, 45, kKnight), MoveWord(45, 62, kKnight)};
  for (int i = 0; i < 400; ++i) {
    std::uint64_t key = b->pos.hash_key;
    MakeMove(b, 0, white[i % 2], kWhite);
    ASSERT_LE(b->rep_index[kWhite], kRepListSize);
    ASSERT_EQ(b->rep_list[kWhite][b->rep_index[kWhite] - 1], key);
    key = b->pos.hash_key;
    MakeMove(b, 0, black[i % 2], kBlack);
    ASSERT_LE(b->rep_index[kBlack], kRepListSize);
    ASSERT_EQ(b->rep_list[kBlack][b->rep_index[kBlack] - 1], key);
  }
  EXPECT_EQ(b->all_pawns, canary);
  // The newest white keys alternate between the two positions white moved from.
  int n = b->rep_index[kWhite];
  ASSERT_GE(n, 64);
  EXPECT_EQ(b->rep_list[kWhite][n - 1], b->rep_list[kWhite][n - 3]);
  EXPECT_NE(b->rep_list[kWhite][n - 1], b->rep_list[kWhite][n - 2]);
  // The search on top of a full list pushes and pops within it as well.
  for (int ply = 1; ply <= 60; ++ply) {
    const Move* moves = ply % 2 ? white : black;
    MakeMove(b, ply, moves[((ply - 1) / 2) % 2], ply % 2);
  }
  EXPECT_EQ(b->all_pawns, canary);
  EXPECT_LE(b->rep_index[kWhite], kRepListSize);
}

TEST(ClearRepetitionLists, ZeroesTheRootListsAndKillersButNotTheIndex) {
  auto block = NewBlock();
  SearchBlock* saved = SearchBlocks[0];
  SearchBlocks[0] = block.get();
  block->rep_list[1][5] = 77;
  block->killers[3][1] = 99;
  block->rep_index[1] = 6;
  ClearRepetitionLists();
  EXPECT_EQ(block->rep_list[1][5], 0u);
  EXPECT_EQ(block->killers[3][1], 0u);
  EXPECT_EQ(block->rep_index[1], 6);
  SearchBlocks[0] = saved;
}

TEST(SquareAttacked, PawnsDiagonallyForwardAndNoXRays) {
  auto block = NewBlock();
  SearchBlock* b = block.get();
  LoadFen(b, "4k3/8/8/4p3/4P3/8/N7/R3K3 w - -");
  EXPECT_EQ(SquareAttacked(b, 35, kWhite), 1);  // e4 attacks d5
  EXPECT_EQ(SquareAttacked(b, 37, kWhite), 1);  // and f5
  EXPECT_EQ(SquareAttacked(b, 36, kWhite), 0);  // not e5
  EXPECT_EQ(SquareAttacked(b, 27, kBlack), 1);  // e5 attacks d4
  EXPECT_EQ(SquareAttacked(b, 29, kBlack), 1);  // and f4
  EXPECT_EQ(SquareAttacked(b, 16, kWhite), 0);  // a3: the rook is behind the knight on a2
  EXPECT_EQ(SquareAttacked(b, 8, kWhite), 1);   // a2 itself is attacked by the rook
  EXPECT_EQ(SquareAttacked(b, 64, kWhite), 0);  // no square
}

TEST(MoveIsLegal, LeavesNoCheckAndMatchesEveryField) {
  auto block = NewBlock();
  SearchBlock* b = block.get();
  int wtm = LoadFen(b, "3qk3/1P6/8/8/8/8/3R4/3K4 w - -");
  EXPECT_EQ(MoveIsLegal(b, 1, wtm, 0), 0);
  EXPECT_EQ(MoveIsLegal(b, 1, wtm, MoveWord(11, 12, kRook)), 0);  // unpins the d-file
  EXPECT_EQ(MoveIsLegal(b, 1, wtm, MoveWord(11, 19, kRook)), 1);
  EXPECT_EQ(MoveIsLegal(b, 1, wtm, MoveWord(49, 57, kPawn, 0, kQueen)), 1);
  EXPECT_EQ(MoveIsLegal(b, 1, wtm, MoveWord(49, 57, kPawn, 0, kKnight)), 1);
  EXPECT_EQ(MoveIsLegal(b, 1, wtm, MoveWord(49, 57, kPawn, 0, kKing)), 0);  // no such promotion
  EXPECT_EQ(MoveIsLegal(b, 1, wtm, MoveWord(49, 57, kPawn)), 0);            // promote field missing
  EXPECT_EQ(MoveIsLegal(b, 1, wtm, MoveWord(11, 59, kRook, kRook)), 0);      // wrong captured kind
  EXPECT_EQ(MoveIsLegal(b, 1, wtm, MoveWord(11, 59, kRook, kQueen)), 1);
}

TEST(MateOrStalemate, MateStalemateAndPlay) {
  auto block = NewBlock();
  SearchBlock* saved = SearchBlocks[0];
  SearchBlocks[0] = block.get();
  struct Case {
    const char* fen;
    int expected;
  } cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - -", 2},   // mate
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", 1},   // stalemate
      {"7k/8/6K1/8/8/8/8/5Q2 b - -", 0},   // a legal move
      {"R6k/6pp/8/8/8/8/8/K7 b - -", 2},   // back-rank mate: only moves into check
  };
  for (const Case& c : cases) {
    int wtm = LoadFen(block.get(), c.fen);
    EXPECT_EQ(MateOrStalemate(wtm), c.expected) << c.fen;
  }
  SearchBlocks[0] = saved;
}

}  // namespace
}  // namespace tolvak

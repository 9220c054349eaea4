/*
 * Checks the random keys and the position state that RebuildBitboards derives from the board
 * array. The generator and the key tables are pinned on their own, because the hash keys in the
 * later tests are XORs of table entries. Those tests start from a zeroed SearchBlock, put in
 * pieces and castling rights where needed, call RebuildBitboards and compare the counts, bitboards
 * and keys with values worked out separately.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "board/random.h"
#include "board/search_block.h"

namespace tolvak {
namespace {

TEST(Random32, FirstOutputsFromTheSeed) {
  RandomState r{};
  r.first_use = true;
  EXPECT_EQ(r.Next(), 0x039B11BFu);
  EXPECT_EQ(r.Next(), 0x4890D6A4u);
  EXPECT_EQ(r.Next(), 0x37539B8Au);
}

TEST(Random32, ProgramGeneratorStartsFromTheSeedDespiteTheTables) {
  // The key tables are drawn at compile time from a state of their own; the run-time generator starts
  // at the seed. Other tests of this process may have drawn from it already: start it again.
  EXPECT_NE(PieceRandom[0][2][0], 0u);
  ProgramRandom = kRandomStart;
  EXPECT_EQ(Random32(), 0x039B11BFu);
  EXPECT_EQ(Random32(), 0x4890D6A4u);
}

// The zero entries by their rule, and entries at the edges of the fixed drawing order (first and last
// of each table and colour, past the generator's index wrap-arounds), drawn by a separate implementation
// of the generator: tools/oracle/random_tables.py.
TEST(RandomTables, ZeroEntriesAndValuesFromASeparateGenerator) {
  for (int c = 0; c < 2; ++c)
    for (int sq = 0; sq < 64; ++sq) {
      // Kind 0 is the empty square, so XORing its key must change nothing. Pawn keys are zero on
      // ranks 1 and 8, where no pawn can stand.
      EXPECT_EQ(PieceRandom[c][0][sq], 0u);
      if (sq < 8 || sq >= 56) {
        EXPECT_EQ(PieceRandom[c][kPawn][sq], 0u) << c << " " << sq;
      }
    }
  for (int sq = 0; sq < 64; ++sq) {
    // En passant targets lie on ranks 3 and 6, squares 16-23 and 40-47.
    bool ep_rank = (sq >= 16 && sq < 24) || (sq >= 40 && sq < 48);
    EXPECT_EQ(EnPassantRandom[sq] != 0, ep_rank) << sq;
  }
  EXPECT_EQ(PieceRandom[0][1][8], 0xD1FC122DD721044Cull);
  EXPECT_EQ(PieceRandom[0][6][63], 0xF23478D46CA33D46ull);
  EXPECT_EQ(PieceRandom[1][1][8], 0x6B90680243C4B54Cull);
  EXPECT_EQ(PieceRandom[0][3][17], 0x4B7A69B028A0CD53ull);
  EXPECT_EQ(PieceRandom[1][6][63], 0x9475361B15B45CD5ull);
  EXPECT_EQ(CastleRandom[0][0], 0x557723689550B69Bull);
  EXPECT_EQ(CastleRandom[1][1], 0x3BB70E80435E60B7ull);
  EXPECT_EQ(EnPassantRandom[16], 0xF2C1412F44C13C98ull);
  EXPECT_EQ(EnPassantRandom[47], 0xCD4CEFBA64F407A1ull);
}

std::unique_ptr<SearchBlock> InitialBlock(int castle_white, int castle_black) {
  auto block = std::make_unique<SearchBlock>();
  std::memset(static_cast<void*>(block.get()), 0, sizeof(SearchBlock));
  const int back[8] = {4, 2, 3, 5, 6, 3, 2, 4};
  for (int f = 0; f < 8; ++f) {
    block->pos.board[f] = static_cast<std::int8_t>(back[f]);
    block->pos.board[8 + f] = 1;
    block->pos.board[48 + f] = -1;
    block->pos.board[56 + f] = static_cast<std::int8_t>(-back[f]);
  }
  // The rights are 3 for both castlings and 0 for none. They must be set before the rebuild, which
  // mixes them into the hash key.
  block->position_state[0].castle[kWhite] = static_cast<std::int8_t>(castle_white);
  block->position_state[0].castle[kBlack] = static_cast<std::int8_t>(castle_black);
  // A wrong value is planted so that the reset to 0 by RebuildBitboards can be seen.
  block->rep_index[0] = block->rep_index[1] = 7;
  RebuildBitboards(block.get());
  return block;
}

TEST(RebuildBitboards, InitialPositionCounts) {
  auto block = InitialBlock(3, 3);
  const Position& p = block->pos;
  EXPECT_EQ(p.material, 0);
  for (int c = 0; c < 2; ++c) {
    // Piece values without pawns and king: two knights 6, two bishops 6, two rooks 10 and the
    // queen 9 make 31. majors is 4 with three pieces because the queen counts as two.
    EXPECT_EQ(p.piece_count[c][0], 31);
    EXPECT_EQ(p.piece_count[c][1], 8);
    EXPECT_EQ(p.majors[c], 4);
    EXPECT_EQ(p.minors[c], 4);
    EXPECT_EQ(PopCount(p.piece_boards[c][0]), 16);
  }
  EXPECT_EQ(p.TotalAllPieces, 32);
  EXPECT_EQ(p.king_square[kWhite], 4);
  EXPECT_EQ(p.king_square[kBlack], 60);
  EXPECT_EQ(p.piece_boards[kWhite][kPawn], 0x000000000000FF00ull);
  EXPECT_EQ(p.piece_boards[kBlack][kPawn], 0x00FF000000000000ull);
  EXPECT_EQ(block->rep_index[0], 0);
  EXPECT_EQ(block->rep_index[1], 0);

  std::uint64_t key = 0, pawn_key = 0;
  for (int sq = 0; sq < 64; ++sq) {
    int v = p.board[sq];
    if (!v) continue;
    // c is 1 for White, the colour index the tables use, and k is the kind without its sign.
    int c = v > 0, k = v > 0 ? v : -v;
    key ^= PieceRandom[c][k][sq];
    if (k == 1) pawn_key ^= PieceRandom[c][k][sq];
  }
  EXPECT_EQ(p.hash_key, key);  // full rights: no castle terms
  EXPECT_EQ(p.pawn_hash_key, pawn_key);
}

TEST(RebuildBitboards, LostRightsAddAllFourCastleTerms) {
  auto with_rights = InitialBlock(3, 3);
  auto without = InitialBlock(0, 0);
  // The piece terms are equal in both keys and cancel, which leaves the castle terms alone.
  EXPECT_EQ(with_rights->pos.hash_key ^ without->pos.hash_key,
            CastleRandom[0][0] ^ CastleRandom[1][0] ^ CastleRandom[0][1] ^ CastleRandom[1][1]);
}

TEST(RebuildBitboards, EmptyAndKinglessBoards) {
  auto block = std::make_unique<SearchBlock>();
  std::memset(static_cast<void*>(block.get()), 0, sizeof(SearchBlock));
  RebuildBitboards(block.get());
  EXPECT_EQ(block->pos.pawn_hash_key, 0u);
  // Zeroed rights count as lost, so even an empty board carries the four castle terms. A missing
  // king is marked by 64, one past the last square.
  EXPECT_EQ(block->pos.hash_key, CastleRandom[0][0] ^ CastleRandom[1][0] ^ CastleRandom[0][1] ^ CastleRandom[1][1]);
  EXPECT_EQ(block->pos.king_square[kWhite], 64);
  EXPECT_EQ(block->pos.king_square[kBlack], 64);
  EXPECT_EQ(block->pos.TotalAllPieces, 0);
}

}  // namespace
}  // namespace tolvak

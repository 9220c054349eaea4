/*
 * Derives a position's sets, counts, king squares and hash keys from its 64 board codes, so set-up
 * code has only the board and the ply 0 state to fill beforehand. The accumulating fields are
 * cleared first, one pass over the squares refills them, and the counts are then taken from the
 * finished sets.
 */
#include "board/random.h"
#include "board/search_block.h"

namespace tolvak {

void RebuildBitboards(SearchBlock* block) {
  Position& p = block->pos;
  p.hash_key = 0;
  p.pawn_hash_key = 0;
  p.material = 0;
  for (auto& colour : p.piece_boards)
    for (auto& set : colour) set = 0;
  for (int sq = 0; sq < 64; ++sq) {
    int v = p.board[sq];
    if (v == 0) continue;
    int kind = v > 0 ? v : -v;
    int c = v > 0 ? kWhite : kBlack;
    p.piece_boards[c][kind] |= SquareBit(sq);
    p.piece_boards[c][0] |= SquareBit(sq);
    p.hash_key ^= PieceRandom[c][kind][sq];
    if (kind == kPawn) p.pawn_hash_key ^= PieceRandom[c][kPawn][sq];
    // Black values are stored negative, so plain addition gives the white-positive balance.
    p.material += PieceValues[kind][c];
  }
  p.king_square[kWhite] = LeastSignificantBit(p.piece_boards[kWhite][kKing]);
  p.king_square[kBlack] = LeastSignificantBit(p.piece_boards[kBlack][kKing]);
  const PositionState& state = block->position_state[0];
  if (state.enpassant) p.hash_key ^= EnPassantRandom[state.enpassant];
  // A key goes in for each right that is missing, so a position with full rights carries no
  // castling key.
  if (!(state.castle[kWhite] & 1)) p.hash_key ^= CastleRandom[0][kWhite];
  if (!(state.castle[kWhite] & 2)) p.hash_key ^= CastleRandom[1][kWhite];
  if (!(state.castle[kBlack] & 1)) p.hash_key ^= CastleRandom[0][kBlack];
  if (!(state.castle[kBlack] & 2)) p.hash_key ^= CastleRandom[1][kBlack];
  for (int c = 0; c < 2; ++c) {
    for (int k = 1; k <= 6; ++k) p.piece_count[c][k] = static_cast<std::uint8_t>(PopCount(p.piece_boards[c][k]));
    int units = 0;
    for (int k = 2; k <= 5; ++k) units += p.piece_count[c][k] * MaterialUnits[k];
    p.piece_count[c][0] = static_cast<std::uint8_t>(units);
    // Two rooks and a queen give 2 + 2 x 1 = 4.
    p.majors[c] = static_cast<std::uint8_t>(p.piece_count[c][4] + 2 * p.piece_count[c][5]);
    p.minors[c] = static_cast<std::uint8_t>(p.piece_count[c][2] + p.piece_count[c][3]);
  }
  p.TotalAllPieces = static_cast<std::uint8_t>(PopCount(p.piece_boards[0][0] | p.piece_boards[1][0]));
  block->rep_index[0] = block->rep_index[1] = 0;
}

}  // namespace tolvak

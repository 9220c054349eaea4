/*
 * Turns a position into a tablebase score. The probe sorts the men into one list per colour, looks
 * up the table by material counts, computes an index with the chosen side's function and passes it
 * to the reader, which fetches one or two bytes through the block cache. A step that cannot go on
 * ends the probe with 0 before the score is written.
 */
#include "egtb/probe.h"

#include <bit>

#include "board/game_state.h"
#include "egtb/block_cache.h"
#include "egtb/catalogue.h"

namespace tolvak {

namespace {

constexpr int kMaxProbeMen = 6;
constexpr int kSlotsPerKind = 3;


}  // namespace

int TbReadValue(int id, int side, std::uint64_t index) {
  if (id < 1 || id > kTbTableCount || side < 0 || side > 1) return kTbNoValue;
  const TablebaseDescriptor& row = TablebaseDescriptors[id];
  // A symmetric row keeps its data under side 0 alone, so this must precede the bucket test and
  // the cache reads. The probe has by then computed the index with the side it chose.
  if (row.flags & kTbFlagSymmetric) side = 0;
  if (TbCacheEntryCount == 0 || !TbTableSides[id][side].buckets) return kTbNoValue;
  if (row.flags & kTbFlag16Bit) {
    // Blocks hold 8192 bytes, thus 4096 two-byte entries: index 5000 is block 1, offset 2 * 904 =
    // 1808.
    const int block = static_cast<int>(index >> 12);
    const int offset = static_cast<int>(2 * (index & 0xFFF));
    const int lo = TbCacheReadByte(id, side, block, offset);
    if (lo == kTbNoValue) return kTbNoValue;
    const int hi = TbCacheReadByte(id, side, block, offset + 1);
    if (hi == kTbNoValue) return kTbNoValue;
    return TbWordToValue(lo, hi);
  }
  // Tested before the cache read, so the stored byte is not used for these indices.
  if (id == kTbKppkpRow && side == 1)
    for (std::uint64_t special : kTbKppkpSpecialIndices)
      if (index == special) return kTbKppkpSpecialValue;
  const int g = TbCacheReadByte(id, side, static_cast<int>(index >> 13), static_cast<int>(index & 0x1FFF));
  return g == kTbNoValue ? kTbNoValue : TbByteToValue(g);
}

int TablebaseProbe(SearchBlock* block, int ply, int wtm, int* score) {
  const Position& p = block->pos;
  // The lists hold three men per kind: more men than any table has are no table, and are not listed.
  if (std::popcount(p.piece_boards[0][0] | p.piece_boards[1][0]) > kMaxProbeMen) return 0;
  if (p.king_square[kWhite] > 63 || p.king_square[kBlack] > 63) return 0;  // a set-up without a king
  TbManList lists[2];  // [0] white, [1] black
  std::int32_t counts[10];
  for (int list = 0; list < 2; ++list) {
    const int colour = list == 0 ? kWhite : kBlack;
    for (int kind = kPawn; kind <= kQueen; ++kind) {
      Bitboard men = p.piece_boards[colour][kind];
      const int count = std::popcount(men);
      if (count > kSlotsPerKind) return 0;
      counts[list * 5 + kind - 1] = count;
      // Slots fill from the highest square down.
      for (int slot = kTbFirstSlot[kind]; men; ++slot) {
        const int square = MostSignificantBit(men);
        lists[list].square[slot] = square;
        men &= ~SquareBit(square);
      }
    }
    lists[list].square[kTbSlotKing] = p.king_square[colour];
  }
  int id = TbLookupMaterial(counts);
  if (id == 0) return 0;
  int side, invert;
  const TbManList* first;
  const TbManList* second;
  // A negative id means the row matches with colours swapped: black's list goes first, and black
  // to move is side 0.
  if (id > 0) {
    side = wtm ? 0 : 1;
    first = &lists[0];
    second = &lists[1];
    invert = 0;
  } else {
    id = -id;
    side = wtm ? 1 : 0;
    first = &lists[1];
    second = &lists[0];
    invert = 1;
  }
  if (!TbTableAvailable(id, side)) return 0;
  const int enpassant = block->position_state[ply].enpassant;
  const std::int32_t ep = enpassant ? enpassant : kTbNoEnPassant;
  const std::uint64_t index = TablebaseDescriptors[id].index_function[side](*first, *second, ep, invert);
  const int v = TbReadValue(id, side, index);
  if (v == kTbNoValue) return 0;
  *score = TbValueToScore(v, DrawScore[wtm]);
  return 1;
}

}  // namespace tolvak

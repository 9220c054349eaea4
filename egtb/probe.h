// The tablebase probe the search and the tablebase line call: the men of a position -> the table's row
// by the material tree -> the side's index function -> the entry through the block cache -> a score.
#pragma once

#include <cstdint>

#include "board/search_block.h"
#include "egtb/block_cache.h"  // TablebaseCache

namespace tolvak {

// 1 and *score (mate scale, side to move's view; a draw scores that side's DrawScore) when the tables
// know the position at ply, else 0 with *score untouched. Any thread, any time during a search.
int TablebaseProbe(SearchBlock* block, int ply, int wtm, int* score);

// The table value of an entry (0 draw, 32767 - n win in n moves, n - 32766 loss in n, 32767 unknown),
// 32767 when it cannot be read. index counts through the side's whole table.
int TbReadValue(int id, int side, std::uint64_t index);

// 8-bit entry (signed byte) -> table value.
constexpr int TbByteToValue(int g) {
  if (g == 0) return 0;
  if (g == 127) return 32767;  // unknown
  if (g == -128) return 32640;  // a win in 127
  if (g == -127) return -32640;  // a loss in 126
  return g > 0 ? 32640 + g : g - 32640;
}
// Two bytes of a 16-bit entry, low first -> table value.
constexpr int TbWordToValue(int lo, int hi) { return static_cast<std::int16_t>((hi & 0xFF) << 8 | (lo & 0xFF)); }
// Table value (not 32767) -> score of the side to move.
constexpr int TbValueToScore(int v, int draw_score) { return v > 0 ? 2 * v - 32766 : v < 0 ? 2 * v + 32764 : draw_score; }

// kppkp with the side of the single pawn to move: entries whose value the files do not hold.
inline constexpr int kTbKppkpRow = 36;
inline constexpr std::uint64_t kTbKppkpSpecialIndices[7] = {56802428, 56811076, 56849992, 56858640,
                                                            59592489, 67775659, 71071628};
inline constexpr int kTbKppkpSpecialValue = -32639;  // a loss in 127 moves

}  // namespace tolvak

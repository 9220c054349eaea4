// Move-generator counts: "perft" (leaves of the legal move tree to a depth) and "perf" (raw generation
// and make/unmake speed).
#pragma once

#include <cstdint>

#include "board/search_block.h"

namespace tolvak {

// Leaves counted by PerftCount; zeroed before each "perft" run.
inline std::uint64_t PerftLeafCount = 0;

// Deepest "perft": the search block's per-ply arrays end at ply 64.
inline constexpr int kMaxPerftDepth = 63;

// Adds the number of legal move sequences of length depth from the position at ply to PerftLeafCount.
// Moves are generated pseudo-legally into the block's move list from move_list_end[ply] on; a position
// where the side to move can take the king is illegal and counts nothing; leaves are tested for check.
void PerftCount(SearchBlock* block, int ply, int depth, int wtm);

int CommandPerft(SearchBlock* block);
int CommandPerf(SearchBlock* block);

}  // namespace tolvak

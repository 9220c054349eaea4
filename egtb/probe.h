// The tablebase probe the search calls.
#pragma once

#include <cstdint>

#include "board/search_block.h"
#include "egtb/block_cache.h"  // TablebaseCacheSize

namespace tolvak {

// 1 and *score (mate scale, side to move's view) when the tables know the position at ply, else 0.
int TablebaseProbe(SearchBlock* block, int ply, int wtm, int* score);

}  // namespace tolvak

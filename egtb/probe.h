// The tablebase probe the search calls.
#pragma once

#include <cstdint>

#include "board/search_block.h"

namespace tolvak {

// 1 and *score (mate scale, side to move's view) when the tables know the position at ply, else 0.
int TablebaseProbe(SearchBlock* block, int ply, int wtm, int* score);

// Bytes of the tablebase block cache, set by "cache".
inline std::int32_t TablebaseCacheSize = 1048576;

}  // namespace tolvak

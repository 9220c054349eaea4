// The book probe at the root of every search.
#pragma once

#include "board/search_block.h"

namespace tolvak {

// 1 when the book chose the move (left in block's pv[1]), else 0.
int BookProbe(SearchBlock* block, int wtm, int root_list_ready);

}  // namespace tolvak

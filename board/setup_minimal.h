// Stand-in for position set-up until FEN set-up exists: only the standard initial array. Delete this file
// and board/setup_minimal.cpp when the real set-up lands.
#pragma once

#include "board/search_block.h"

namespace tolvak {

void SetInitialPosition(SearchBlock* block);

}  // namespace tolvak

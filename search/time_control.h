// Time allocation before a search, the stop test during it, and the clock bookkeeping after each move.
#pragma once

#include <cstdint>

#include "board/search_block.h"
#include "search/search_state.h"

namespace tolvak {

// Sets TimeLimit and AbsoluteTimeLimit for the search about to start; search_kind 2 is the short search
// for a move to ponder on.
void AllocateSearchTime(SearchBlock* block, int search_kind);
// 1 stop now, 0 go on; busy_result is the answer when the target is passed without trouble (1 between
// root moves, 0 inside the tree).
int ShouldStopSearch(SearchBlock* block, int busy_result);
// Charges used centiseconds to side's clock and steps its time control.
void AccountTimeControl(int used, int side);

}  // namespace tolvak

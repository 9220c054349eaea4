// The parallel search's entries that the single-thread search calls. While no helper thread exists
// (SmpIdleThreads is 0) the search never calls them.
#pragma once

#include "board/search_block.h"

namespace tolvak {

// Hands the remaining moves of block's node to idle threads; 1 when it split (the result is then in the
// block's split_value / cutmove), 0 when it did not.
int SplitSearch(SearchBlock* block);
// 1 when the root may be split now.
int RootSplitAllowed();

}  // namespace tolvak

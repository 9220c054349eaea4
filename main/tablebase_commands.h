// Commands of the endgame tablebases.
#pragma once

#include "board/search_block.h"

namespace tolvak {

// "cache [size[K|M]]": a new block cache of that many bytes; no size turns the cache off.
int CommandCache(SearchBlock* block);

}  // namespace tolvak
